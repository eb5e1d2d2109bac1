// Video inputs of the generator: whatever container and codec FFmpeg recognises in the bytes,
// read through our memory source, size checks and RGBA conversion; and the order of a
// numbered picture sequence, one name per line.
#include "generator/VideoReader.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rux::tessly::VideoReader reader;
    std::string why;
    if (reader.openMemory(data, size, why))
    {
        sf::Image frame;
        for (int i = 0; i < 4 && reader.next(frame, why); ++i)
        {
            const sf::Vector2u s = frame.getSize();
            if (s.x == 0 || s.y == 0 || s.x > rux::tessly::c_maxVideoSide || s.y > rux::tessly::c_maxVideoSide)
                std::abort();
        }
        if (reader.framesPerSecond() < 1 || reader.framesPerSecond() > 240)
            std::abort();
    }
    else if (why.empty())
        std::abort();

    std::vector<std::string> names;
    std::string line;
    for (std::size_t i = 0; i < size && names.size() < 64; ++i)
    {
        if (data[i] == '\n')
            names.push_back(line), line.clear();
        else if (line.size() < 40)
            line += char(data[i]);
    }
    rux::tessly::SortNumbered(names);
    return 0;
}
