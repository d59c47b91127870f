#pragma once

#include <QList>
#include <QString>

class QObject;

// The class name of a component as its own class declares it ("TSpeedButton", "TMenuItem",
// "TDBGrid"): a derived class with its own Q_OBJECT reports its own name.
QString ClassName(const QObject* component);

// The components an owner holds, in creation order: every named object below it (Qt's
// internal "qt_" objects aside), however deeply nested in panels or menus.
QList<QObject*> ComponentsOf(const QObject* owner);
