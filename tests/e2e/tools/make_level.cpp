// Writes a small project for the end-to-end scripts: L/N/white.png (32 x 32, white),
// L/N/tint.frag (a fragment shader with a vec3 uniform) and the level L/N.rux holding the
// texture, the shader, "Sprite-1" at the origin with the texture and no shader, and "Shaded"
// at (200, 0) with both (a level keeps only the assets its objects use). With "tiles", also
// L/N/atlas.png (four 16 x 16 cells in a row) and "Map", an 8 x 4 map of 32 x 32 tiles at
// (-300, 100) holding ids 1 2 in its top row and 3 0 below them, the rest 0.
// Usage: e2e_make_level L/N [tiles]
#include "editor/Scene.hpp"

#include <SFML/Graphics/Image.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 3 && std::string(argv[2]) == "tiles")) {
        std::cerr << "usage: e2e_make_level PROJECT_FOLDER [tiles]\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    sf::Image white;
    white.create(32, 32, sf::Color::White);
    if (!white.saveToFile((folder / "white.png").string())) return 1;
    std::ofstream(folder / "tint.frag") << "uniform sampler2D texture;\nuniform vec3 tint;\n"
                                           "void main() {\n"
                                           "    vec4 c = texture2D(texture, gl_TexCoord[0].xy);\n"
                                           "    gl_FragColor = vec4(c.rgb * tint, c.a);\n}\n";
    rux::Level level;
    if (!rux::Scene::AddAssetAndObjectToLevel(level, "Sprite-1", folder, "white.png", rux::ObjectType::Texture,
                                              rux::ObjectType::Sprite) ||
        !rux::Scene::AddAssetAndObjectToLevel(level, "Shaded", folder, "white.png", rux::ObjectType::Texture,
                                              rux::ObjectType::Sprite) ||
        !rux::Scene::AddAssetToLevel(level, folder, "tint.frag", rux::ObjectType::FragmentShader)) {
        std::cerr << "could not build the level\n";
        return 1;
    }
    rux::Level::Object& shaded = level.objects.at("Shaded");
    shaded.transformable->setPosition(200.f, 0.f);
    shaded.fragmentShader = &level.assets.at("tint.frag");
    if (argc == 3) {
        sf::Image atlas;
        atlas.create(64, 16, sf::Color::Black);
        const sf::Color cells[] = {sf::Color::Red, sf::Color::Green, sf::Color::Blue, sf::Color::Yellow};
        for (unsigned x = 0; x < 64; ++x)
            for (unsigned y = 0; y < 16; ++y)
                if (x % 16 < 12 || y < 4) atlas.setPixel(x, y, cells[x / 16]); // a notch bottom right
        if (!atlas.saveToFile((folder / "atlas.png").string()) ||
            !rux::Scene::AddAssetAndObjectToLevel(level, "Map", folder, "atlas.png", rux::ObjectType::Texture,
                                                  rux::ObjectType::TileMap)) {
            std::cerr << "could not add the tile map\n";
            return 1;
        }
        rux::Level::Object& o = level.objects.at("Map");
        o.transformable->setPosition(-300.f, 100.f);
        rux::TileMap& map = *o.tileMap;
        map.count = {8, 4};
        map.tileSize = {32, 32};
        map.textureTileSize = {16, 16};
        map.ResizeBuffer();
        map.setTile(0, 0, 1);
        map.setTile(1, 0, 2);
        map.setTile(0, 1, 3);
    }
    std::string error;
    fs::path levelFile = folder;
    levelFile += ".rux";
    if (!level.saveToFile(levelFile, &error)) {
        std::cerr << error << '\n';
        return 1;
    }
    return 0;
}
