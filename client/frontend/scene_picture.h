// Loading the menus' pictures: the generated data stores them scrambled with the data-file key; a plain picture
// file (one put there by hand) is taken as it is.
#pragma once

#include <string>

class Texture;

// The picture at its own size, one level; false (the texture left empty, so it draws nothing) when the file is
// missing or is no picture either way.
bool LoadScenePicture(Texture* texture, const std::string& path);
