#pragma once
// Makes every class record of the toolkit known by name (class lookup,
// configuration by class name, the theme's style functions), whatever was
// used first. VornUI::init calls it; calling it again does nothing more.

namespace vornui {

void registerToolkitClasses();

}  // namespace vornui
