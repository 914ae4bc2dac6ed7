// World-file names of an image: the long form (the image path and "w", "W", ".world" or
// ".WORLD") and the 8.3 form (image.tifw -> image.tfw).
#pragma once
#include <string>

// The 8.3 form of a world-file name whose text from its last '.' is five characters ending in
// 'w' or 'W': image.tifw -> image.tfw, image.TIFW -> image.TFw. Other names stay.
std::string worldName83(const std::string& name);
// 1 with the path of the first long-form world file that opens and holds six numbers; else -1
// with the image path and "w" (the name to create).
int worldFileNew(const std::string& image, std::string& world);
// The same for the 8.3 forms of the image path with "w", then "W".
int worldFile83(const std::string& image, std::string& world);
