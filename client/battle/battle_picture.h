// Pictures of the battle's end screens, read scrambled with the data-file key from under the start directory.
#pragma once

class Texture;

// The picture at its own size, one level; false (the texture left empty, so it draws nothing) when it cannot
// be read.
bool LoadBattlePicture(Texture* texture, const char* relativePath);
