#pragma once
// Globally unique identifiers: version-4 UUID texts from the system's
// cryptographic random source, such as "3f2b8c1e-9d4a-4f6b-8e2a-1c5d7e9f0a3b".

#include <string>

namespace platform {

std::string makeGuid();

}  // namespace platform
