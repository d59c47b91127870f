#pragma once

#include "EDatabaseError.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

// Dialects of one engine by name, each registered from its own library through an explicit
// call of whoever needs it. The engine's own name (and an empty one) means no dialect.
template <class TDialect> class TDialectRegistry {
public:
    using Factory = std::function<std::shared_ptr<TDialect>()>;

    explicit TDialectRegistry(QString engine) : engine_(std::move(engine)) {}

    void Register(const QString& name, Factory factory) {
        factories_.insert(name.toUpper(), std::move(factory));
    }

    std::shared_ptr<TDialect> Create(const QString& name) const {
        const QString key = name.trimmed().toUpper();
        if (key.isEmpty() || key == engine_) return nullptr;
        const auto it = factories_.constFind(key);
        if (it == factories_.constEnd())
            throw EDatabaseError(QStringLiteral("Dialeto SQL desconhecido: '%1'").arg(name));
        return (*it)();
    }

private:
    QString engine_;
    QHash<QString, Factory> factories_;
};
