#pragma once

// The translation table's rows: an English key with its German, Russian and Chinese texts
// (null where a row has none). Constant data; any thread.

#include <vector>

namespace shell {

struct TranslationEntry {
    const char* key;
    const char* german;
    const char* russian;
    const char* chinese;
};

const std::vector<TranslationEntry>& TranslationTable();

} // namespace shell
