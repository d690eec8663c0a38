#pragma once
// Which node takes the pointer at a stage point.
//
// The tree is searched from the top-most child down. Invisible nodes and
// points outside a node's scroll rect hit nothing below it. Shapes and
// vector drawings hit where they are filled (hitTestContent), other leaves
// within their content box. A hit on a node that takes no input itself (a
// shape, a bitmap) goes to its container. An interactive node with
// mouseEnabled false is transparent: its own content catches nothing and the
// search goes on below it, though its children (with mouseChildren) still
// take the pointer. A container with mouseChildren false takes every hit
// on itself or anything inside it. The alpha of a node does not matter: an
// invisible-looking background at alpha 0 still catches the pointer.

#include <memory>

namespace platform {

class InteractiveObject;
class Stage;

// The target at (stageX, stageY): the stage itself where nothing else is.
std::shared_ptr<InteractiveObject> pointerTargetAt(Stage& stage, double stageX, double stageY);

}  // namespace platform
