/*
 * Builds level file bytes field by field from plain structs, so tests can write fixtures for any
 * tag without going through the writer. An Image holds a tag, an asset table and records, and
 * bytes() writes them in that order, turning each Record into bytes with Encode and appending its
 * kind-specific payload unchanged. WriteAssetFiles creates the files EveryKind names, and
 * EveryKind returns a level of every object kind whose bytes the tests compare with what a save
 * produces.
 */
#pragma once
// Builds level file images record by record, for fixtures of every version.
#include "Helpers.hpp"
#include "level/Constants.hpp"
#include "level/ParticleSystem.hpp"
#include <SFML/Graphics/Image.hpp>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace testing_rux {

// A shader's asset index and its uniform data; a record without one writes -1 instead.
struct Shader {
    std::int32_t index;
    std::string data;
};

// Defaults give a visible, opaque white object of type 2 at asset 0, blend 2, positioned at (10,
// 20), with a 0, 0, 16, 16 rectangle payload.
struct Record {
    std::string name = "Obj";
    std::uint8_t color[4] = {255, 255, 255, 255};
    std::int32_t type = 2;
    std::int32_t asset = 0;
    std::optional<Shader> fragment, vertex;
    std::int32_t visible = 1, z = 0, blend = 2;
    bool transform = true;
    float tf[7] = {10.f, 20.f, 0.f, 1.f, 1.f, 0.f, 0.f};
    std::optional<std::vector<std::array<float, 4>>> hitbox; // "#1.6"/"#1.7" only
    std::string payload = Bytes().i32(0).i32(0).i32(16).i32(16).s; // a sprite's rectangle
};

// Writes name, four colour bytes, type, asset, fragment then vertex shader, visible, z and blend,
// the seven transform floats only when `transform` is set, and the hitbox flag only when asked;
// the payload follows raw. For Sprite("S") the flag is a single 0 byte just before the 16-byte
// rectangle.
inline std::string Encode(const Record& r, bool withHitboxFlag = true) {
    Bytes b;
    b.str(r.name);
    for (auto c : r.color) b.u8(c);
    b.i32(r.type).i32(r.asset);
    for (const auto* s : {&r.fragment, &r.vertex}) {
        if (*s) b.i32((*s)->index).str((*s)->data);
        else b.i32(-1);
    }
    b.i32(r.visible).i32(r.z).i32(r.blend);
    if (r.transform)
        for (float v : r.tf) b.f32(v);
    if (withHitboxFlag) {
        if (r.hitbox) {
            // A present hitbox writes flag 1, the line count, then four floats per line.
            b.u8(1).i32(static_cast<std::int32_t>(r.hitbox->size()));
            for (const auto& l : *r.hitbox)
                for (float v : l) b.f32(v);
        } else {
            b.u8(0);
        }
    }
    return b.s + r.payload;
}

// A table entry: kind, path, then smooth and repeated as single bytes.
struct Asset {
    std::int32_t kind;
    std::string path;
    std::uint8_t smooth = 0, repeated = 0;
};

struct Image {
    std::string tag = "#1.7";
    std::vector<Asset> assets;
    std::vector<Record> records;

    std::string bytes() const {
        Bytes b;
        b.str(tag).i32(static_cast<std::int32_t>(assets.size()));
        for (const auto& a : assets) b.i32(a.kind).str(a.path).u8(a.smooth).u8(a.repeated);
        b.i32(static_cast<std::int32_t>(records.size()));
        // Only these tags carry the hitbox flag; older ones go without it.
        const bool hitboxes = tag == "#1.8" || tag == "#1.7" || tag == "#1.6";
        // Each record passes through Bytes::text rather than being appended raw.
        for (const auto& r : records) b.text(Encode(r, hitboxes));
        return b.s;
    }
};

// The asset files EveryKind() names, in `dir`: tex.png (4 x 4 red), font.ttf and two shaders.
inline void WriteAssetFiles(const std::filesystem::path& dir) {
    // Creates the folder first, so the writes below have somewhere to go.
    std::filesystem::create_directories(dir);
    sf::Image img;
    img.create(4, 4, sf::Color::Red);
    img.saveToFile((dir / "tex.png").string());
    // Overwrites, so a folder left from an earlier run does not make the copy fail.
    std::filesystem::copy_file(RUX_BUILD_DIR "/Res/Montserrat.ttf", dir / "font.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    // The temporary stream flushes and closes at the end of the statement.
    std::ofstream(dir / "f.frag") << "uniform float a; void main() { gl_FragColor = vec4(a); }\n";
    std::ofstream(dir / "v.vert") << "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n";
}

// A "#1.7" level with an object of every kind, all four asset kinds (the texture smooth and
// repeated) and the main camera; the bytes are exactly what the writer makes of it.
inline Image EveryKind() {
    rux::ParticleSystem ps;
    ps.spawnCount = 3;
    std::string particleImage;
    ps.saveToMemory(particleImage, false);
    auto rec = [](const std::string& name, std::int32_t type, std::int32_t asset, std::string payload) {
        Record r;
        r.name = name;
        r.type = type;
        r.asset = asset;
        r.payload = std::move(payload);
        // Type 10 records are cameras, which carry no transform.
        r.transform = type != 10;
        return r;
    };
    // Assets in path order: f.frag 0, font.ttf 1, tex.png 2, v.vert 3.
    Record sprite = rec("Sprite", 2, 2, Bytes().i32(1).i32(1).i32(2).i32(2).s);
    // f.frag with four bytes of uniform data; v.vert has none.
    sprite.fragment = Shader{0, std::string("\0\0\0?", 4)};
    sprite.vertex = Shader{3, ""};
    // Two hitbox lines, which the round-trip test checks by count.
    sprite.hitbox = std::vector<std::array<float, 4>>{{0, 0, 4, 4}, {4, 4, 0, 0}};
    // Half alpha, so the round trip covers the fourth colour byte.
    sprite.color[3] = 128;
    return Image{"#1.7",
                 {{4, "f.frag"}, {7, "font.ttf"}, {3, "tex.png", 1, 1}, {5, "v.vert"}},
                 {rec("Camera", 10, -1, Bytes().f32(1).f32(2).f32(300).f32(200).f32(45).f32(1.5f).s),
                  rec("Dir", 12, -1, Bytes().f32(80).f32(20).f32(0.7f).u16(128).s),
                  rec("Map", 1, 2, Bytes().u32(1).u32(1).u32(2).u32(2).u32(2).u32(1).u32(4).u32(4).u16(3).u16(0).s),
                  rec("Particles", 6, 2, particleImage),
                  rec("Point", 11, -1, Bytes().f32(30).f32(0.5f).u16(64).s),
                  sprite,
                  rec("Text", 8, 1, Bytes().str("Hello").u32(24).u8(5).f32(1.5f).f32(2.f).s),
                  rec("Verts", 9, 2, Bytes().i32(4).u8(1).u32(2).f32(1).f32(2).u32(0xFF00FF80).f32(0).f32(1)
                                         .f32(3).f32(4).u32(0x11223344).f32(1).f32(0).s),
                  rec(rux::c_mainCameraName, 10, -1, Bytes().f32(500).f32(500).f32(1).s)}};
}

} // namespace testing_rux
