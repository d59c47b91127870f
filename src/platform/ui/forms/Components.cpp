#include "Components.h"

#include "platform/ui/app/TApplication.h"

#include <QObject>
#include <algorithm>

QString ClassName(const QObject* component) {
    return component ? QString::fromLatin1(component->metaObject()->className()) : QString();
}

static void Collect(const QObject* parent, QList<QObject*>& out) {
    for (QObject* child : parent->children()) {
        const QString name = child->objectName();
        if (name.startsWith(QLatin1String("qt_"))) continue;
        if (!name.isEmpty()) out.append(child);
        // A form owned by this one is a component; its own components are not.
        if (!child->inherits("TForm")) Collect(child, out);
    }
}

QList<QObject*> ComponentsOf(const QObject* owner) {
    QList<QObject*> out;
    if (!owner) return out;
    Collect(owner, out);
    // Objects created before the application object was there keep their tree order.
    std::stable_sort(out.begin(), out.end(), [](const QObject* a, const QObject* b) {
        return TApplication::CreationSerial(a) < TApplication::CreationSerial(b);
    });
    return out;
}
