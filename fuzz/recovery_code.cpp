// Recovery code texts: any bytes parse or are refused whole, never read past the buffer; what
// parses writes out again to the same texts.
#include "code/CodeTextImage.hpp"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<rux::CodeTextImage> texts;
    if (!rux::ParseCodeTexts(bytes, texts)) {
        if (!texts.empty())
            std::abort();
        return 0;
    }
    if (texts.empty())
        return 0;  // no texts are written as no file at all
    std::vector<rux::CodeTextImage> again;
    if (!rux::ParseCodeTexts(rux::SerializeCodeTexts(texts), again) || again != texts)
        std::abort();
    return 0;
}
