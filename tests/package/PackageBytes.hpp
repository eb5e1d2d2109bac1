#pragma once
// Package images built byte by byte, for tests that need exact or broken layouts.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace testing_rux {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class Package {
public:
    // A well-formed record.
    Package& Record(const std::string& name, const std::string& data) {
        return Raw(static_cast<std::uint32_t>(name.size()), name, static_cast<std::uint32_t>(data.size()), data);
    }
    // A record whose length fields may lie about what follows.
    Package& Raw(std::uint32_t nameLength, const std::string& name, std::uint32_t size, const std::string& data) {
        U32(m_records, nameLength);
        m_records += name;
        U32(m_records, size);
        m_records += data;
        ++m_count;
        return *this;
    }
    // Replaces the record count the header states.
    Package& Count(std::int32_t count) {
        m_statedCount = count;
        return *this;
    }
    std::string Bytes() const {
        std::string out = "RPK001";
        U32(out, static_cast<std::uint32_t>(m_statedCount.value_or(m_count)));
        return out + m_records;
    }

private:
    static void U32(std::string& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    std::string m_records;
    std::int32_t m_count = 0;
    std::optional<std::int32_t> m_statedCount;
};

} // namespace testing_rux
