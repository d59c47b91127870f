// Date masks of TO_DATE and TO_CHAR with any mask and text: a date or text, or Oracle's
// error; never a read outside the mask or the text.
#include "platform/base/Exception.h"
#include "platform/db/oracle/OracleDateFormat.h"

#include <cstdint>
#include <cstdlib>

// Input: the mask, a line break, the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\n');
    const QString mask = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString text = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));
    try {
        (void)TOracleDateFormat::Format(QStringLiteral("2024-02-29 13:45:07"), mask);
    } catch (const Exception&) {
    }
    try {
        (void)TOracleDateFormat::Parse(text, mask);
    } catch (const Exception&) {
    }
    return 0;
}
