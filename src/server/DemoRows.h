#pragma once

#include <span>

// The demo contents of a suite database, one list for every engine's writer: two companies
// (the first with the logo of TCompanyLogo), the register entries, reversal links and
// accounting entries that use some of them.
namespace DemoRows {

struct TEmpresa {
    int codigo;
    const char* razaoSocial; // UTF-8
    bool logo;
};

// Entry n of the list (1-based) gets ID_HISTORICO n from the sequence and code 100 + n.
struct THistorico {
    const char* descricao; // UTF-8
    char tipo;
    int partidaSimples;
    int ecd; // -1: left empty
};

struct TLancamento {
    int empresa;
    const char* data; // ISO date and time
    const char* especie;
    const char* documento;   // UTF-8
    int historico;           // list position
    const char* complemento; // UTF-8
    char natureza;
    double valor;
};

// The code of the entry at a list position.
constexpr int CodigoHistorico(int position) {
    return 100 + position;
}

std::span<const TEmpresa> Empresas();
std::span<const THistorico> Historicos();
// Reversal links by list position (1-based): entry, its reversal entry.
std::span<const int[2]> Estornos();
std::span<const TLancamento> Lancamentos();

} // namespace DemoRows
