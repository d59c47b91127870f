// The lexer reads any text: the tokens put back together are the text itself, each starting
// where the one before ended.
#include "platform/db/sql/SqlLexer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<TSqlToken> tokens = TokenizeSql(sql);
    int position = 0;
    for (const TSqlToken& t : tokens) {
        if (t.position != position || t.text.isEmpty()) std::abort();
        position += int(t.text.size());
    }
    if (JoinTokens(tokens) != sql) std::abort();
    return 0;
}
