// The grid texts' translation file (traducaodevexpress.ini) with any content: read, or
// refused with a message naming the file.
#include "platform/base/Exception.h"
#include "platform/ui/dialogs/TcxLocalizer.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

// The folder and path are made once, and the file in it is rewritten for each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("traducaodevexpress.ini"));
    {
        // The inner block closes the file, which flushes it, before LoadFromFile reads it.
        // Truncate drops the tail of a longer earlier input.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TcxLocalizer localizer;
    try {
        localizer.LoadFromFile(path);
    } catch (const Exception& e) {
        if (!e.Message().contains(path)) std::abort();
        return 0;
    }
    // Text is static and takes no localizer, so this one is made active for the lookups and turned
    // off again before it goes out of scope.
    localizer.SelectLanguage(1);
    localizer.SetActive(true);
    for (TcxGridText key : {TcxGridText::NoDataToDisplay, TcxGridText::FooterCount,
                            TcxGridText::FooterSum, TcxGridText::FooterAverage})
        (void)TcxLocalizer::Text(key);
    localizer.SetActive(false);
    return 0;
}
