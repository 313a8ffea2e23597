// quorvale-atlas SVG-FOLDER OUT-FOLDER [PIXELS-PER-UNIT]: draws the UI pictures once into
// OUT-FOLDER/atlas.png and atlas.txt, for the browser build, which has no SVG library.
#include "platform/svg/SvgAtlas.h"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: quorvale-atlas SVG-FOLDER OUT-FOLDER [PIXELS-PER-UNIT]\n";
        return 2;
    }
    const float scale = argc == 4 ? std::strtof(argv[3], nullptr) : 1.5f;
    if (!(scale > 0.0f)) {
        std::cerr << "quorvale-atlas: the scale must be a positive number\n";
        return 2;
    }
    quorvale::SvgAtlas atlas;
    std::string error;
    if (!atlas.Build(argv[1], scale, error) || !atlas.SaveImage(argv[2], error)) {
        std::cerr << "quorvale-atlas: " << error << "\n";
        return 1;
    }
    std::cout << atlas.Names().size() << " pictures, " << atlas.Width() << " x " << atlas.Height() << " pixels\n";
    return 0;
}
