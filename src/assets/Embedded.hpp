#pragma once
// Files built into the program (see cmake/EmbedAssets.cmake). Each function
// returns the file's bytes exactly, valid for the life of the process.

#include <string_view>

namespace assets {

// assets/words.json: the word list, one UTF-8 JSON array of texts.
std::string_view wordListJson();

// The pictures of assets/, drawn by assets/src/make-pictures.py: pixel art
// (PNG with transparency) that the play field shows enlarged 2 or 3 times,
// and the 1136 x 640 title picture (JPEG).
std::string_view housePng();
std::string_view firePng();
std::string_view foodPng();
std::string_view huntPng();
std::string_view seekPng();
std::string_view manPng();
std::string_view gravePng();
std::string_view titleJpg();

}  // namespace assets
