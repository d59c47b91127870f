/*
 * Holds the wording of the spreadsheet windows in three languages. Texts gives the three versions
 * of a message side by side, and TransferText picks one by language number and turns it into a
 * QString. Numbers are not filled in here: the %1 and %2 marks stay for the caller's arg().
 */
#include "TransferTexts.h"

namespace {

struct TTexts {
    const char *pt, *es, *en;
};

TTexts Texts(TTransferText text) {
    switch (text) {
    case TTransferText::ExportTitle:
        return {"Exportar a lista", "Exportar la lista", "Export the list"};
    // File dialogs filter by the pattern in parentheses, so every translation must keep it.
    // ExportList also tells the formats apart by comparing these texts, so the two must differ.
    case TTransferText::XlsxFilter:
        return {"Pasta de trabalho do Excel (*.xlsx)", "Libro de Excel (*.xlsx)",
                "Excel workbook (*.xlsx)"};
    case TTransferText::CsvFilter:
        return {"CSV separado por ponto e vírgula (*.csv)",
                "CSV delimitado por punto y coma (*.csv)", "CSV separated by semicolons (*.csv)"};
    case TTransferText::Exporting:
        return {"Exportando: %1 de %2 registros", "Exportando: %1 de %2 registros",
                "Exporting: %1 of %2 entries"};
    case TTransferText::Cancel:
        return {"Cancelar", "Cancelar", "Cancel"};
    case TTransferText::ImportTitle:
        return {"Importar planilha", "Importar planilla", "Import a spreadsheet"};
    case TTransferText::ImportFilter:
        return {"Planilhas (*.xlsx *.csv)", "Planillas (*.xlsx *.csv)",
                "Spreadsheets (*.xlsx *.csv)"};
    case TTransferText::PreviewTitle:
        return {"Importação: conferência das linhas", "Importación: revisión de las líneas",
                "Import: checking the lines"};
    case TTransferText::PreviewAllRight:
        return {"As %1 linhas estão corretas. Gravar?", "Las %1 líneas están correctas. ¿Grabar?",
                "All %1 lines are right. Store them?"};
    case TTransferText::PreviewRefused:
        // The marks go by number, so a translation may change their order but not their meaning.
        return {
            "%1 de %2 linhas com erro: nada será gravado. Corrija o arquivo e importe de novo.",
            "%1 de %2 líneas con error: no se grabará nada. Corrija el archivo e importe de nuevo.",
            "%1 of %2 lines are wrong: nothing will be stored. Correct the file and import it "
            "again."};
    case TTransferText::Store:
        // The ampersand makes the next letter the button's shortcut.
        return {"&Gravar", "&Grabar", "&Store"};
    case TTransferText::LineColumn:
        return {"Linha", "Línea", "Line"};
    case TTransferText::VerdictColumn:
        return {"Situação", "Situación", "Verdict"};
    case TTransferText::VerdictOk:
        return {"OK", "OK", "OK"};
    case TTransferText::Imported:
        return {"%1 registros importados.", "%1 registros importados.", "%1 entries imported."};
    }
    // Reached by a value outside the enumeration. With no default above, compilers that check enum
    // switches can report a missing case.
    return {"", "", ""};
}

} // namespace

QString TransferText(TTransferText text, int language) {
    const TTexts t = Texts(text);
    return QString::fromUtf8(language == 2 ? t.es : language == 3 ? t.en : t.pt);
}
