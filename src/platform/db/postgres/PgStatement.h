#pragma once

#include "PgApi.h"
#include "PgConnection.h"
#include "platform/db/Driver.h"

#include <deque>
#include <string>
#include <vector>

// A prepared program: the server statements one text became. Leading statements run to
// their end; the last one delivers the rows, through a cursor a batch at a time when it
// only reads, whole otherwise.
class TPgStatement final : public IDriverStatement {
public:
    TPgStatement(TPgConnection* connection, std::shared_ptr<TPgProgram> program);
    ~TPgStatement() override;

    void Bind(int number, const QVariant& value) override;
    void Execute() override;
    bool HasRow() const override { return hasRow_; }
    bool Next() override;
    int RowsAffected() const override { return rowsAffected_; }

    int ColumnCount() const override;
    QString ColumnName(int column) const override;
    QString ColumnDeclaredType(int column) const override;
    TCellType CellType(int column) const override;
    qint64 CellInteger(int column) const override;
    double CellFloat(int column) const override;
    std::string_view CellBytes(int column) const override;
    void ReadRow(std::vector<TCell>& cells) const override;
    void WriteRow(TRowStore& store) const override;

    // The read transaction ends: the rest of the cursor's rows are read now.
    void DrainToMemory();
    // The connection is going away.
    void Detach();

    // Rows the first batch asks for (a screenful and some), and the largest batch.
    static constexpr int kFirstBatch = 100;
    static constexpr int kLargestBatch = 20000;

private:
    enum class TKind : unsigned char { Integer, Numeric, Float, Bool, Text, Bytea };

    void CheckAlive() const;
    void Reset();
    void BeforeRun();
    // Prepares a text once on the server (the bound values must be known: they type
    // parameters that nothing else types).
    void PrepareOnServer(const QByteArray& name, const QByteArray& sql);
    void RunPart(TPgProgram::TPart& part, bool last);
    void RunProgram();
    void RunProgramOnce();
    void OpenCursor();
    // Opens the read transaction and the cursor and reads the first batch.
    PgApi::TResult BeginDeclareFetch(const QByteArray& declare, const QByteArray& fetch);
    void FetchBatch();
    void TakeBatch(PgApi::TResult res);
    void CloseCursor();
    void TakeResult(PgApi::TResult res);
    bool NextResult();
    void Values(const TPgProgram::TPart& part);
    TCell Cell(int column) const;

    TPgConnection* connection_;
    std::shared_ptr<TPgProgram> program_;
    std::vector<QVariant> values_; // by parameter number (index 0 unused)

    // The bound values as libpq takes them, rebuilt before each run.
    std::vector<QByteArray> buffers_;
    std::vector<const char*> pointers_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    std::vector<unsigned int> types_; // the values' own types (server type numbers)

    PgApi::TResult res_;
    std::deque<PgApi::TResult> queued_; // rows read ahead when the cursor had to close
    QString pendingError_;              // why the rows read ahead end early
    int row_ = 0;
    int rows_ = 0;
    std::vector<TKind> kinds_;
    mutable std::vector<std::string> decoded_; // bytea cells of the current row

    int slot_ = -1; // the program's cursor this statement holds open
    int batch_ = kFirstBatch;
    bool hasRow_ = false;
    bool detached_ = false;
    int rowsAffected_ = 0;
};
