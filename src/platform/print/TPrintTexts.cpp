/*
 * Holds the print layer's texts in three languages and picks one by its TPrintText value and the
 * main language. Text turns the language number into a column, then searches the table from the
 * top for the row. Nothing is kept between calls, so a change of language shows in the next text
 * asked for, while texts already handed out stay as they were.
 */
#include "TPrintTexts.h"

#include "platform/ui/dialogs/TLanguageDispatcher.h"

namespace {

// Portuguese, Spanish, English.
struct Texts {
    // The row's key. Rows are found by it and not by position, so their order need not follow the
    // enum's.
    TPrintText which;
    const char* text[3];
};

// A new TPrintText value needs a row here with all three texts, in the column order above. The
// placeholders %1, %2 and %3 must mean the same in each language, because the caller fills them
// without knowing which was picked.
const Texts kTexts[] = {
    {TPrintText::ZoomPage, {"Página inteira", "Página entera", "Whole page"}},
    {TPrintText::ZoomPageHint,
     {"Mostrar a página inteira", "Mostrar la página entera", "Show the whole page"}},
    {TPrintText::ZoomWidth, {"Largura", "Ancho", "Width"}},
    {TPrintText::ZoomWidthHint,
     {"Ajustar à largura da página", "Ajustar al ancho de la página", "Fit to the page's width"}},
    {TPrintText::Zoom100Hint, {"Tamanho real", "Tamaño real", "Actual size"}},
    {TPrintText::ZoomOutHint, {"Diminuir", "Reducir", "Zoom out"}},
    {TPrintText::ZoomInHint, {"Aumentar", "Ampliar", "Zoom in"}},
    {TPrintText::FirstHint, {"Primeira página", "Primera página", "First page"}},
    {TPrintText::PriorHint, {"Página anterior", "Página anterior", "Previous page"}},
    {TPrintText::NextHint, {"Próxima página", "Página siguiente", "Next page"}},
    {TPrintText::LastHint, {"Última página", "Última página", "Last page"}},
    {TPrintText::Print, {"Imprimir...", "Imprimir...", "Print..."}},
    {TPrintText::PrintHint, {"Imprimir o relatório", "Imprimir el informe", "Print the report"}},
    {TPrintText::Save, {"Salvar...", "Guardar...", "Save..."}},
    {TPrintText::SaveHint,
     {"Salvar o relatório em PDF", "Guardar el informe en PDF", "Save the report as PDF"}},
    {TPrintText::Close, {"Fechar", "Cerrar", "Close"}},
    {TPrintText::CloseHint,
     {"Fechar a visualização", "Cerrar la vista previa", "Close the preview"}},
    {TPrintText::PageOf, {"Página %1 de %2", "Página %1 de %2", "Page %1 of %2"}},
    {TPrintText::Printing, {"Imprimindo", "Imprimiendo", "Printing"}},
    {TPrintText::WritingPdf, {"Gravando o PDF", "Guardando el PDF", "Writing the PDF"}},
    {TPrintText::ProgressPageOf,
     {"%1: página %2 de %3", "%1: página %2 de %3", "%1: page %2 of %3"}},
    {TPrintText::ProgressPage, {"%1: página %2", "%1: página %2", "%1: page %2"}},
    {TPrintText::Cancel, {"Cancelar", "Cancelar", "Cancel"}},
    {TPrintText::SaveTitle, {"Salvar relatório", "Guardar informe", "Save report"}},
    {TPrintText::PdfFilter, {"Arquivo PDF (*.pdf)", "Archivo PDF (*.pdf)", "PDF file (*.pdf)"}},
    {TPrintText::DefaultFileName, {"relatorio", "informe", "report"}},
    {TPrintText::UnknownError, {"Erro desconhecido", "Error desconocido", "Unknown error"}},
    {TPrintText::PdfFailed,
     {"Não foi possível gravar o arquivo PDF \"%1\": %2",
      "No se pudo guardar el archivo PDF \"%1\": %2",
      "The PDF file \"%1\" could not be written: %2"}},
    {TPrintText::EmptyFileName,
     {"nome de arquivo vazio", "nombre de archivo vacío", "empty file name"}},
    {TPrintText::PdfNotStarted,
     {"o PDF não pôde ser iniciado", "no se pudo iniciar el PDF", "the PDF could not be started"}},
    {TPrintText::PdfNotFinished,
     {"o PDF não pôde ser concluído", "no se pudo terminar el PDF",
      "the PDF could not be finished"}},
    {TPrintText::PrintFailed,
     {"Não foi possível imprimir %1", "No se pudo imprimir %1", "Could not print %1"}},
    {TPrintText::OnPrinter,
     {"na impressora \"%1\"", "en la impresora \"%1\"", "on the printer \"%1\""}},
    {TPrintText::ToFile, {"no arquivo \"%1\"", "en el archivo \"%1\"", "to the file \"%1\""}},
    {TPrintText::PrinterRefusedPage,
     {"A impressora não aceitou uma nova página", "La impresora no aceptó una página nueva",
      "The printer did not accept a new page"}},
};

} // namespace

QString TPrintTexts::Text(TPrintText which) {
    const int language = TLanguageDispatcher::MainLanguage();
    // Languages count from 1 and columns from 0: 1 is Portuguese, 2 Spanish and 3 English, so 3
    // reads column 2. Any other number, 0 included, falls back to Portuguese.
    const int column = language >= 1 && language <= 3 ? language - 1 : 0;
    for (const Texts& t : kTexts)
        if (t.which == which) return QString::fromUtf8(t.text[column]);
    // Reached only for a value that has no row; the caller then gets a null string and no error.
    return {};
}
