#pragma once

#include <QByteArray>

// The demo company's logo: drawn here and kept as a Windows bitmap, the format the suite's
// EMPRESA.LOGOTIPO column holds.
class TCompanyLogo {
public:
    static QByteArray Bitmap();
};
