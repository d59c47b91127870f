#pragma once

#include <QVariant>

// One accounting inconsistency found by the server, waiting to be stored.
struct TInconsistency {
    QVariant empresa;
    QVariant data;
    QVariant chave;
    QVariant especie;
    QVariant documento;
    QVariant descricao;
};
