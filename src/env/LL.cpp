/*
 * Loads the language table once from CSV bytes and answers lookups by key. load splits the bytes
 * into lines, and loadLine splits each line on commas outside double quotes, taking the first
 * field as the key and the rest as one text per language. lookup picks the current language's
 * cell, falls back to the first one, and for an unknown key returns the key itself, kept in a
 * mutex-guarded side map so the reference lives as long as the instance. The _S and _C literals
 * and LL::ind all go through the shared instance.
 */
#include "env/LL.hpp"

#include <iostream>

namespace rux {

LL& LL::get() {
    static LL instance;
    return instance;
}

void LL::load(std::string_view bytes) {
    if (loaded)
        return;
    // Marked as loaded before parsing, so the table is filled at most once even when the bytes
    // hold no rows.
    loaded = true;
    bool firstLine = true;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        auto end = bytes.find('\n', pos);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        // A last line without a newline is still read; pos then lies past the end and ends the
        // loop.
        pos = end + 1;
        // Drop the byte-order mark only where there is one, so a file saved without it keeps
        // its first key.
        if (firstLine && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        firstLine = false;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            loadLine(line);
    }
}

void LL::loadLine(std::string_view line) {
    std::vector<std::string>* list = nullptr;
    std::string key, field;
    std::size_t column = 0;
    bool quoted = false;

    // Column 0 opens the row under its key; a key that appears twice appends its texts to the
    // existing row.
    auto finish = [&](bool last) {
        if (column == 0) {
            key = field;
            list = &table[key];
        } else if (!last || !field.empty()) {
            list->push_back(field);
        } else if (!list->empty()) {
            const std::string english = list->front();
            list->push_back(english);
            if (!english.empty()) {
                const std::size_t lang = column - 1;
                std::cerr << "Missing "
                          << (lang < c_languageNames.size() ? c_languageNames[lang] : "language " + std::to_string(lang))
                          << " translation for entry " << key << std::endl;
            }
        }
        field.clear();
        ++column;
    };

    for (char c : line) {
        // Quotes switch a mode in which commas are kept; the quote characters themselves are
        // dropped, so "\"a,b\"" yields a,b.
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            finish(false);
        else
            field += c;
    }
    finish(true);
}

const std::string& LL::lookup(std::string_view key) const {
    auto it = table.find(key);
    if (it != table.end() && !it->second.empty()) {
        const auto& texts = it->second;
        // An empty cell, or a language beyond the row's length, falls back to English; an empty
        // cell is returned as is only when English is empty too.
        if (language < texts.size() && (!texts[language].empty() || texts.front().empty()))
            return texts[language];
        return texts.front();
    }
    std::lock_guard lock(missingMutex);
    // try_emplace keeps the first entry, so repeated misses return the same string, and
    // unordered_map nodes do not move on rehash, which keeps earlier references valid.
    return missing.try_emplace(std::string(key), key).first->second;
}

std::string LL::arrayKey(std::string_view key, long long index) {
    std::string result(key);
    // "a[]" with -2 gives "a[-2]"; "name" with 5 gives "name[5]".
    const auto bracket = result.find('[');
    const std::string digits = std::to_string(index);
    if (bracket == std::string::npos)
        result += "[" + digits + "]";
    else
        result.insert(bracket + 1, digits);
    return result;
}

std::string LL::english(std::string_view key) const {
    auto it = table.find(key);
    // Unlike lookup, an empty English cell also yields the key, returned as a copy.
    if (it != table.end() && !it->second.empty() && !it->second.front().empty())
        return it->second.front();
    return std::string(key);
}

const std::string& operator""_S(const char* key, std::size_t size) {
    return LL::get().lookup(std::string_view(key, size));
}

const char* operator""_C(const char* key, std::size_t size) {
    // The pointer stays valid for as long as the reference that lookup returns.
    return LL::get().lookup(std::string_view(key, size)).c_str();
}

} // namespace rux
