/*
 * Reads translated grid texts from a file of sections and decides which text a key shows. At most
 * one localizer is the current one for the whole program; the static Text asks it and falls back
 * on the built-in table. LoadFromFile drops the language selected before, so SelectLanguage must
 * follow it for translations to show, while SetActive may come before or after. Changes to these
 * states end in Changed, which repaints the grid views.
 */
#include "TcxLocalizer.h"

#include "platform/base/Exception.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QWidget>

namespace {

QPointer<TcxLocalizer>& Current() {
    static QPointer<TcxLocalizer> current;
    return current;
}

struct TextInfo {
    TcxGridText key;
    const char* name;
    const char* text;
};

const TextInfo kTexts[] = {
    {TcxGridText::NoDataToDisplay, "NoDataToDisplay", "<No data to display>"},
    {TcxGridText::FooterCount, "FooterCount", "Count: "},
    {TcxGridText::FooterSum, "FooterSum", "Sum: "},
    {TcxGridText::FooterMin, "FooterMin", "Min: "},
    {TcxGridText::FooterMax, "FooterMax", "Max: "},
    {TcxGridText::FooterAverage, "FooterAverage", "Average: "},
};

const TextInfo& Info(TcxGridText key) {
    for (const TextInfo& info : kTexts)
        if (info.key == key) return info;
    // A key without a row gets the first one, so callers can use the reference without a check.
    return kTexts[0];
}

} // namespace

TcxLocalizer::TcxLocalizer(QObject* owner, const QString& name) : QObject(owner) {
    setObjectName(name);
}

TcxLocalizer::~TcxLocalizer() {
    if (Current() == this) {
        // Cleared before the repaint is asked for, so the views no longer find this object when
        // they paint.
        Current() = nullptr;
        Changed();
    }
}

void TcxLocalizer::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo de tradução '%1': %2")
                            .arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Não foi possível ler o arquivo de tradução '%1': %2")
                            .arg(fileName, file.errorString()));
    QString content = QString::fromUtf8(bytes);
    // A byte order mark left in front would hide the '[' of a section on the first line.
    if (content.startsWith(QChar(0xFEFF))) content.remove(0, 1);

    // Parsing fills these two locals, where texts[i] belongs to languages[i]. The members are
    // assigned only after the last line, so an exception from fail leaves the earlier translations
    // whole.
    QStringList languages;
    QList<QMap<QString, QString>> texts;
    const QStringList lines = content.split(QLatin1Char('\n'));
    auto fail = [&](int line, const QString& why) {
        throw Exception(QStringLiteral("Arquivo de tradução '%1' inválido na linha %2: %3")
                            .arg(fileName)
                            .arg(line)
                            .arg(why));
    };
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            if (!trimmed.endsWith(QLatin1Char(']'))) fail(i + 1, QStringLiteral("seção sem ']'"));
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            if (name.isEmpty()) fail(i + 1, QStringLiteral("seção sem nome"));
            if (languages.contains(name, Qt::CaseInsensitive))
                fail(i + 1, QStringLiteral("seção '%1' repetida").arg(name));
            languages.append(name);
            texts.append(QMap<QString, QString>());
            continue;
        }
        // The first '=' splits the line: "A = b=c" gives the key "A" and the text " b=c", since
        // only the key is trimmed.
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq < 0) fail(i + 1, QStringLiteral("linha sem '='"));
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty()) fail(i + 1, QStringLiteral("linha sem chave"));
        if (languages.isEmpty()) fail(i + 1, QStringLiteral("texto fora de uma seção"));
        // A key repeated within a section keeps its last text.
        texts.last().insert(key, line.mid(eq + 1));
    }
    languages_ = languages;
    texts_ = texts;
    // The old position may lie beyond the new list, so no language is selected after a load.
    language_ = -1;
    fileName_ = fileName;
    Changed();
}

void TcxLocalizer::SelectLanguage(int position) {
    // With three languages, position 5 selects index 2 and position -1 selects index 0.
    if (languages_.isEmpty())
        language_ = -1;
    else
        language_ = qBound(0, position, int(languages_.size()) - 1);
    Changed();
}

QString TcxLocalizer::LanguageName() const {
    return language_ >= 0 ? languages_.at(language_) : QString();
}

void TcxLocalizer::SetActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    // The localizer activated last becomes the current one; turning off one that is not current
    // leaves the current one in place.
    if (on)
        Current() = this;
    else if (Current() == this)
        Current() = nullptr;
    Changed();
}

QString TcxLocalizer::Text(TcxGridText key) {
    const TcxLocalizer* l = Current();
    // language_ is -1 until a language is selected, and must not be used as an index then.
    if (l && l->active_ && l->language_ >= 0) {
        const auto& texts = l->texts_.at(l->language_);
        const auto it = texts.constFind(KeyName(key));
        if (it != texts.constEnd()) return *it;
    }
    return BuiltInText(key);
}

QString TcxLocalizer::BuiltInText(TcxGridText key) {
    return QString::fromUtf8(Info(key).text);
}

QString TcxLocalizer::KeyName(TcxGridText key) {
    return QString::fromLatin1(Info(key).name);
}

// Views read their texts when they paint.
void TcxLocalizer::Changed() {
    // While another localizer is current, this one has no effect on the views and needs no
    // repaint. With none current the repaint goes on, which brings back the built-in texts after a
    // switch-off.
    if (Current() != this && Current()) return;
    for (QWidget* w : QApplication::allWidgets()) {
        // The classes are tested by name, so the grid headers are not needed here. An item view
        // paints on its viewport, so that is the widget to update.
        if (auto* view = qobject_cast<QAbstractItemView*>(w);
            view && w->inherits("TcxGridTableView"))
            view->viewport()->update();
        else if (w->inherits("TcxGridFooter"))
            w->update();
    }
}
