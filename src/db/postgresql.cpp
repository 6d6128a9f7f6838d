// PostgreSQL: large results through a declared cursor inside a read-only
// transaction, tolerant lookups under a savepoint, schemas by search_path.
// The cursor's batches are fetched by libpq itself, their values straight
// into the output vectors: the first with the declaration, and, for a cursor
// that reads ahead, the next one under a savepoint of its own while the
// caller works on the rows before. What only ends a cursor or a transaction
// is not waited for.
#include <soci/postgresql/soci-postgresql.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "base/text.h"
#include "db/backend.h"

namespace sstkez::db {

namespace {

std::string QuoteLibpq(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

std::string PercentEncode(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The type of boolean columns, read as 1 and 0 by integer outputs.
constexpr Oid kBoolOid = 16;

// One batch's values into the outputs, read as SOCI reads them: text as
// received, numbers from their text.
void ReadBatch(Stmt& s, const PGresult* result, std::size_t rows) {
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    const int column = static_cast<int>(i);
    const bool boolean = PQftype(result, column) == kBoolOid;
    for (std::size_t k = 0; k < rows; ++k) {
      const int row = static_cast<int>(k);
      if (PQgetisnull(result, row, column) != 0) {
        s.indicators[i][k] = soci::i_null;
        continue;
      }
      s.indicators[i][k] = soci::i_ok;
      const char* text = PQgetvalue(result, row, column);
      switch (s.columns[i].type) {
        case ColumnType::kText:
          s.textOut[i][k].assign(text, static_cast<std::size_t>(PQgetlength(result, row, column)));
          break;
        case ColumnType::kInt:
          s.intOut[i][k] = boolean ? (text[0] == 't' ? 1 : 0) : IntegerFrom(s, i, text);
          break;
        case ColumnType::kDouble:
          s.doubleOut[i][k] = RealFrom(s, i, text);
          break;
      }
    }
  }
}

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

class PostgresqlBackend : public Backend {
 public:
  Engine engine() const override { return Engine::kPostgresql; }

  Status Connect(const std::string& user, const std::string& password,
                 const std::string& target) override {
    DropAhead();
    std::string conninfo = target;
    const bool uri =
        conninfo.rfind("postgresql://", 0) == 0 || conninfo.rfind("postgres://", 0) == 0;
    if (uri) {
      std::string sep = conninfo.find('?') == std::string::npos ? "?" : "&";
      if (!user.empty()) conninfo += sep + "user=" + PercentEncode(user), sep = "&";
      if (!password.empty()) conninfo += sep + "password=" + PercentEncode(password);
    }
    // SOCI splits a key=value text at blanks, quoted values too: a value
    // with a blank reaches libpq through its environment setting instead,
    // for this connect only.
    std::vector<std::pair<const char*, std::optional<std::string>>> replaced;
    const auto add = [&](const char* key, const char* variable, const std::string& value) {
      if (uri || value.empty()) return;
      if (value.find_first_of(" \t") == std::string::npos) {
        conninfo += std::string(" ") + key + "=" + QuoteLibpq(value);
        return;
      }
      const char* before = std::getenv(variable);
      replaced.emplace_back(variable,
                            before != nullptr ? std::optional<std::string>(before) : std::nullopt);
      ::setenv(variable, value.c_str(), 1);
    };
    add("user", "PGUSER", user);
    add("password", "PGPASSWORD", password);
    struct Restore {
      decltype(replaced)& settings;
      ~Restore() {
        for (const auto& [name, value] : settings) {
          if (value) {
            ::setenv(name, value->c_str(), 1);
          } else {
            ::unsetenv(name);
          }
        }
      }
    } restore{replaced};
    session = std::make_unique<soci::session>(*soci::factory_postgresql(), conninfo);
    // The server's notices ("terminating connection ...") would go to
    // standard error; the errors that matter reach the log with their status.
    PQsetNoticeProcessor(
        Conn(), [](void*, const char*) {}, nullptr);
    *session << "SET client_encoding TO 'UTF8'";
    *session << "SET lock_timeout = " + std::to_string(lockTimeout * 1000LL);
    return kOk;
  }

  std::string InitialSchema() const override { return ""; }

  Status SetSchema(const std::string& schema, const std::string& /*upper*/,
                   Statements& /*statements*/) override {
    Settle();
    int found = 0;
    std::string lower = schema;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    *session << "SELECT count(*) FROM pg_namespace WHERE nspname = :b0", soci::use(lower),
        soci::into(found);
    *session << Dialect(Engine::kPostgresql).SetSchemaStatement(schema);
    if (found == 0) return Status(kInvalidSchemaName, "schema " + schema + " does not exist");
    return kOk;
  }

  void Disconnect() override {
    DropAhead();
    openStreams_ = 0;
    inTransaction_ = false;
    aborted_ = false;
    lookupSavepoint_ = false;
    Backend::Disconnect();
  }

  Status Classify(const std::exception& error) override {
    if (const auto* e = dynamic_cast<const soci::postgresql_soci_error*>(&error)) {
      return Status(PostgresCode(e->sqlstate()), "SQLSTATE " + e->sqlstate() + ": " + e->what());
    }
    return Status(kEngineError, error.what());
  }

  long AfterFailure(long code) override {
    if (PQstatus(Conn()) == CONNECTION_BAD) code = kConnectionLost;
    // Only what the server failed ends the transaction: not a lookup undone
    // under its savepoint already, nor a value this side could not read.
    if (inTransaction_ && Aborted()) aborted_ = true;
    return code;
  }

  // SOCI reports a failed connect without a code: tell refused logins from
  // unreachable servers by the engine's text.
  long ConnectFailure(long code, const std::string& text) override {
    if (code != kEngineError) return code;
    return text.find("authentication") != std::string::npos ? kLoginDenied : kCannotConnect;
  }

  // A statement run again, also by later writer calls, gets a plan the
  // server keeps instead of one planned per execution.
  bool KeepsPrepared() const override { return true; }

  void Prepare(Stmt& s) override {
    if (s.mode != Mode::kStream) {
      Settle();
      Backend::Prepare(s);
      return;
    }
    // Declared by libpq itself when opened: in one round trip with the
    // transaction's BEGIN, and without a statement prepared for one use;
    // nothing goes to the server before.
    s.cursorName = Format("sstkez_c%d", s.id);
    SizeInputs(s);
  }

  void Open(Stmt& s) override {
    if (s.mode == Mode::kStream) {
      Declare(s);
      s.declared = true;
      ++openStreams_;
      // A rollback to a savepoint set before this cursor would close it.
      lookupSavepoint_ = false;
      return;
    }
    Settle();
    UnderSavepoint(s);
    Backend::Open(s);
  }

  // Small and tolerant queries run on SOCI's prepared statement, sent in
  // pipeline mode without waiting for the result, so that several can be
  // under way; Settle reads them.
  void Send(Stmt& s) override {
    auto* be = s.main != nullptr
                   ? static_cast<soci::postgresql_statement_backend*>(s.main->get_backend())
                   : nullptr;
    if (s.mode == Mode::kStream || be == nullptr || be->statementName_.empty() ||
        be->names_.size() != s.bindTypes.size() || !s.doubleBinds.empty()) {
      Settle();
      Open(s);
      return;
    }
    // A savepoint is set synchronously, outside pipeline mode.
    if (s.mode == Mode::kTolerant && inTransaction_ && !aborted_ && !lookupSavepoint_) Settle();
    UnderSavepoint(s);
    BindTexts(s, sentValues_);
    const std::vector<const char*> values = Pointers(sentValues_);
    if (!Pipeline()) throw Failure(nullptr);
    if (PQsendQueryPrepared(Conn(), be->statementName_.c_str(), static_cast<int>(values.size()),
                            values.data(), nullptr, nullptr, 0) != 1) {
      throw Failure(nullptr);
    }
    s.sent = true;
    pending_.push_back({Pending::kSent, &s, 1});
    // The server answers without waiting for the pipeline's end.
    if (PQsendFlushRequest(Conn()) != 1 || PQflush(Conn()) != 0) {
      throw Failure(nullptr);
    }
  }

  void OpenFailed(Stmt& s) override {
    Settle();
    if (!s.savepoint) return;
    // Undo the failed lookup so that the open cursors stay usable.
    s.savepoint = false;
    *session << "ROLLBACK TO SAVEPOINT sstkez_lookup";
    aborted_ = false;
  }

  // A sent lookup that failed: as OpenFailed, but its error is reported
  // later, so a failed rollback only leaves the transaction aborted.
  void Undo(Stmt& s) {
    if (!s.savepoint) return;
    s.savepoint = false;
    try {
      *session << "ROLLBACK TO SAVEPOINT sstkez_lookup";
    } catch (const std::exception&) {
    }
  }

  bool FetchBatch(Stmt& s) override {
    Settle();
    if (s.sent) {
      // The whole result came with Settle; only its failure is left.
      s.sent = false;
      if (s.sentError != nullptr) std::rethrow_exception(std::exchange(s.sentError, nullptr));
      return false;
    }
    if (!s.declared) return Backend::FetchBatch(s);
    const std::string fetch = Format("FETCH %zu FROM %s", kStreamBatch, s.cursorName.c_str());
    Result result(nullptr, PQclear);
    std::string error;
    if (const auto ahead = aheads_.find(&s); ahead != aheads_.end()) {
      result = std::move(ahead->second.result);
      error = std::move(ahead->second.error);
      aheads_.erase(ahead);
    } else {
      result.reset(PQexec(Conn(), fetch.c_str()));
      if (!Fetched(result.get())) error = PQerrorMessage(Conn());
    }
    CheckResult(s, result.get(), error);
    ResizeOutputs(s, kStreamBatch);
    const auto rows = static_cast<std::size_t>(PQntuples(result.get()));
    ReadBatch(s, result.get(), rows);
    s.available = rows;
    if (s.readAhead && rows == kStreamBatch && !aborted_) SendAhead(s);
    return s.available == kStreamBatch;
  }

  void Settle() override {
    if (pending_.empty()) return;
    const bool piped = PQpipelineStatus(Conn()) != PQ_PIPELINE_OFF;
    if (piped) PQpipelineSync(Conn());
    std::vector<Stmt*> failed;
    bool undoAhead = false;
    for (const Pending& pending : std::exchange(pending_, {})) {
      if (pending.kind == Pending::kCommand) {
        Received();
        continue;
      }
      if (pending.kind == Pending::kDeclare) {
        began_ = pending.results > 1 ? Received() : Result(nullptr, PQclear);
        declared_ = Received();
        continue;
      }
      if (pending.kind == Pending::kAhead) {
        undoAhead = ReceiveAhead(pending) || undoAhead;
        continue;
      }
      Stmt& s = *pending.stmt;
      const Result result = Received();
      try {
        const char* text = result != nullptr ? PQresultErrorMessage(result.get()) : "";
        if (result != nullptr && PQresultStatus(result.get()) == PGRES_PIPELINE_ABORTED) {
          text = "not run: a statement sent before it failed";
        }
        CheckResult(s, result.get(), *text != '\0' ? text : PQerrorMessage(Conn()));
        const auto rows = static_cast<std::size_t>(PQntuples(result.get()));
        ResizeOutputs(s, rows);
        ReadBatch(s, result.get(), rows);
        s.available = rows;
        s.lastBatch = true;
      } catch (const std::exception&) {
        s.sentError = std::current_exception();
        s.available = 0;
        if (!Fetched(result.get())) failed.push_back(&s);
      }
    }
    if (piped) EndPipeline();
    // The batch's savepoint is newer than the lookups' one: undone first.
    if (undoAhead) {
      try {
        *session << "ROLLBACK TO SAVEPOINT sstkez_ahead";
        *session << "RELEASE SAVEPOINT sstkez_ahead";
      } catch (const std::exception&) {
      }
    }
    for (Stmt* s : failed) Undo(*s);
    if (inTransaction_) aborted_ = Aborted();
  }

  void Close(Stmt& s) override {
    // A cursor's end goes on in the pipeline after the work under way; a
    // query waits only for its own result, so that a lookup sent next joins
    // a batch read ahead.
    if (s.declared) {
      SettleWork();
    } else if (std::any_of(pending_.begin(), pending_.end(),
                           [&s](const Pending& p) { return p.stmt == &s; })) {
      Settle();
    }
    aheads_.erase(&s);
    s.sent = false;
    s.sentError = nullptr;
    if (s.declared) {
      s.declared = false;
      // The last cursor is closed by the commit that ends its transaction.
      // Neither waits: their results come with the next statement's, and a
      // failed close makes the server roll the transaction back at its end.
      if (!aborted_ && openStreams_ > 1) SendCommand("CLOSE " + s.cursorName);
      if (--openStreams_ <= 0) {
        openStreams_ = 0;
        inTransaction_ = false;
        lookupSavepoint_ = false;
        const bool aborted = aborted_;
        aborted_ = false;
        SendCommand(aborted ? "ROLLBACK" : "COMMIT");
      }
    } else if (s.savepoint) {
      s.savepoint = false;
    }
  }

  long long BackendId() const override { return PQbackendPID(Conn()); }

 private:
  // Per stream, its next batch read ahead: pending, or received (a null
  // result when the connection broke) with its error.
  struct Ahead {
    Result result{nullptr, PQclear};
    std::string error;
  };
  // What was sent and not yet received, in pipeline order, and how many
  // results each gives.
  struct Pending {
    enum Kind {
      kSent,     // a small query of `stmt`
      kAhead,    // the next batch of `stmt`: savepoint, fetch, release
      kDeclare,  // the cursor of `stmt`, its transaction's begin first if two
      kCommand,  // a command that only tells the transaction's state
    } kind;
    Stmt* stmt;
    int results;
  };

  PGconn* Conn() const {
    auto* backend = static_cast<soci::postgresql_session_backend*>(session->get_backend());
    return backend != nullptr ? backend->conn_ : nullptr;
  }

  static bool Fetched(const PGresult* result) {
    return result != nullptr && PQresultStatus(result) == PGRES_TUPLES_OK;
  }

  // Throws the failure of `result` (`error` its text) as SOCI reports it.
  static void CheckResult(const Stmt& s, const PGresult* result, const std::string& error) {
    if (!Fetched(result)) throw Error(result, error);
    if (static_cast<std::size_t>(PQnfields(result)) < s.columns.size()) {
      throw soci::soci_error("the query returns fewer columns than it is read with");
    }
  }

  // The bind values of `s` as texts, in order.
  static void BindTexts(const Stmt& s, std::vector<std::string>& texts) {
    texts.clear();
    std::size_t t = 0, n = 0, d = 0;
    for (const BindValue& type : s.bindTypes) {
      if (std::holds_alternative<std::string>(type)) {
        texts.push_back(s.textBinds[t++]);
      } else if (std::holds_alternative<long long>(type)) {
        texts.push_back(std::to_string(s.intBinds[n++]));
      } else {
        texts.push_back(Format("%.17g", s.doubleBinds[d++]));
      }
    }
  }

  static std::vector<const char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    for (const std::string& text : texts) pointers.push_back(text.c_str());
    return pointers;
  }

  // `sql` with its placeholders :name numbered $1, $2, ... in order, as
  // SOCI numbers them; quoted texts and names and "::" casts stay.
  static std::string Numbered(const std::string& sql) {
    std::string out;
    int next = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
      const char c = sql[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
        out += "::";
        ++i;
        continue;
      } else if (c == ':' && i + 1 < sql.size() &&
                 (std::isalnum(static_cast<unsigned char>(sql[i + 1])) != 0 || sql[i + 1] == '_')) {
        while (i + 1 < sql.size() &&
               (std::isalnum(static_cast<unsigned char>(sql[i + 1])) != 0 || sql[i + 1] == '_')) {
          ++i;
        }
        out += "$" + std::to_string(++next);
        continue;
      }
      out += c;
    }
    return out;
  }

  static bool CommandOk(const PGresult* result) {
    return result != nullptr && PQresultStatus(result) == PGRES_COMMAND_OK;
  }

  bool Aborted() const {
    const PGTransactionStatusType state = PQtransactionStatus(Conn());
    return state == PQTRANS_INERROR || state == PQTRANS_UNKNOWN;
  }

  // The failure of `result` (null: none came) with the text `error`, as
  // SOCI reports it.
  static soci::postgresql_soci_error Error(const PGresult* result, const std::string& error) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // SOCI keeps five characters of the state.
    const std::string sqlstate = (state != nullptr ? std::string(state) : "") + "     ";
    return soci::postgresql_soci_error(error, sqlstate.c_str());
  }

  // The failure of `result` with its own text, else the connection's.
  soci::postgresql_soci_error Failure(const PGresult* result) const {
    const char* text = result != nullptr ? PQresultErrorMessage(result) : "";
    return Error(result, *text != '\0' ? text : PQerrorMessage(Conn()));
  }

  // Declares the cursor of `s`, the read transaction begun first when none
  // is, in one round trip with what is under way and the cursor's first
  // batch, which is read as a batch read ahead. A failure leaves no
  // transaction behind that no cursor needs.
  void Declare(Stmt& s) {
    std::vector<std::string> texts;
    BindTexts(s, texts);
    const std::vector<const char*> values = Pointers(texts);
    const std::string declare =
        "DECLARE " + s.cursorName + " NO SCROLL CURSOR FOR " + Numbered(s.sql);
    SettleWork();
    const bool begin = !inTransaction_;
    if (!Pipeline()) throw Failure(nullptr);
    Pending sent{Pending::kDeclare, &s, 0};
    bool ok = !begin || Queue("BEGIN TRANSACTION READ ONLY");
    if (ok && begin) ++sent.results;
    ok = ok && PQsendQueryParams(Conn(), declare.c_str(), static_cast<int>(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0) == 1;
    if (ok) {
      ++sent.results;
      pending_.push_back(sent);
      SendAhead(s);
    } else if (sent.results > 0) {
      // The transaction begun, not the cursor: its result is read as a command's.
      pending_.push_back({Pending::kCommand, nullptr, 1});
    }
    began_.reset();
    declared_.reset();
    Settle();
    if (begin) {
      if (!ok || !CommandOk(began_.get())) throw Failure(began_.get());
      inTransaction_ = true;
    }
    if (ok && CommandOk(declared_.get())) {
      aborted_ = Aborted();
      return;
    }
    const soci::postgresql_soci_error failure = Failure(ok ? declared_.get() : nullptr);
    if (openStreams_ == 0) {
      // No cursor is left that the transaction serves.
      Result(PQexec(Conn(), "ROLLBACK"), PQclear);
      inTransaction_ = false;
      aborted_ = false;
      lookupSavepoint_ = false;
    } else {
      aborted_ = Aborted();
    }
    throw failure;
  }

  // Sends for the next batch of `s` in pipeline mode, between a savepoint
  // and its release: a batch that fails is undone to the savepoint when it
  // is received, so that the statements run before its fetch reaches it
  // find the transaction as they would without it.
  void SendAhead(Stmt& s) {
    if (!Pipeline()) return;
    const std::string fetch = Format("FETCH %zu FROM %s", kStreamBatch, s.cursorName.c_str());
    int sent = 0;
    for (const char* command :
         {"SAVEPOINT sstkez_ahead", fetch.c_str(), "RELEASE SAVEPOINT sstkez_ahead"}) {
      if (!Queue(command)) break;
      ++sent;
    }
    if (sent == 0) {
      if (pending_.empty()) PQexitPipelineMode(Conn());
      return;
    }
    pending_.push_back({Pending::kAhead, &s, sent});
    // A fetch once sent may move the cursor: its batch is received in any case.
    if (sent > 1) aheads_[&s];
    // A failure here is one of the connection, which the results report.
    if (PQsendFlushRequest(Conn()) == 1) PQflush(Conn());
  }

  // Receives the `results` commands of a batch read ahead. The batch is
  // kept, with its error if the fetch failed or the connection is gone; it
  // is dropped if the fetch did not run (a failure before it in the
  // pipeline), and the stream's next fetch reads it then. True when the
  // savepoint is set and to be rolled back to: the fetch failed, or was
  // never sent.
  bool ReceiveAhead(const Pending& pending) {
    const Result saved = Received();
    Result fetched = pending.results > 1 ? Received() : Result(nullptr, PQclear);
    if (pending.results > 2) Received();
    const bool savepoint = CommandOk(saved.get());
    const auto ahead = aheads_.find(pending.stmt);
    if (ahead == aheads_.end()) return savepoint;
    if (Fetched(fetched.get())) {
      ahead->second.result = std::move(fetched);
      return false;
    }
    const bool ran =
        savepoint && fetched != nullptr && PQresultStatus(fetched.get()) != PGRES_PIPELINE_ABORTED;
    if (!ran && PQstatus(Conn()) != CONNECTION_BAD) {
      aheads_.erase(ahead);
      return false;
    }
    const char* text = fetched != nullptr ? PQresultErrorMessage(fetched.get()) : "";
    ahead->second.error = *text != '\0' ? text : PQerrorMessage(Conn());
    ahead->second.result = std::move(fetched);
    return ran;
  }

  // Sends `command`, whose result only tells the transaction's state,
  // without waiting for it; run at once where pipeline mode is refused. A
  // send that fails is one of the connection, which the next statement finds.
  void SendCommand(const std::string& command) {
    if (!Pipeline()) {
      try {
        *session << command;
      } catch (const std::exception&) {
      }
      return;
    }
    if (!Queue(command.c_str())) {
      if (pending_.empty()) PQexitPipelineMode(Conn());
      return;
    }
    pending_.push_back({Pending::kCommand, nullptr, 1});
    if (PQsendFlushRequest(Conn()) == 1) PQflush(Conn());
  }

  // Enters pipeline mode unless the connection is in it.
  bool Pipeline() {
    return PQpipelineStatus(Conn()) != PQ_PIPELINE_OFF || PQenterPipelineMode(Conn()) == 1;
  }

  // Queues `command`, which has no parameters, in the pipeline.
  bool Queue(const char* command) {
    return PQsendQueryParams(Conn(), command, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
  }

  // Reads up to the pipeline's sync point (none comes from a connection
  // that is gone) and leaves pipeline mode.
  void EndPipeline() {
    for (Result next(PQgetResult(Conn()), PQclear);
         next != nullptr && PQresultStatus(next.get()) != PGRES_PIPELINE_SYNC;
         next.reset(PQgetResult(Conn()))) {
    }
    if (PQexitPipelineMode(Conn()) == 1) return;
    // A server that ends the session says so after the sync point: read
    // that, which finds the connection gone, and leave then.
    Received();
    PQexitPipelineMode(Conn());
  }

  // The result of what was sent: libpq ends its list with null.
  Result Received() {
    Result last(nullptr, PQclear);
    while (PGresult* next = PQgetResult(Conn())) last.reset(next);
    return last;
  }

  void UnderSavepoint(Stmt& s) {
    if (s.mode != Mode::kTolerant || !inTransaction_ || aborted_) return;
    // One savepoint after the newest cursor serves every tolerant lookup
    // until the next cursor opens: a failed lookup rolls back to it.
    if (!lookupSavepoint_) {
      *session << "SAVEPOINT sstkez_lookup";
      lookupSavepoint_ = true;
    }
    s.savepoint = true;
  }

  // Receives what is under way, unless it only ends cursors and
  // transactions: that may go on in one pipeline with what follows, where a
  // batch or a lookup that failed would make the statements after it fail.
  void SettleWork() {
    if (std::any_of(pending_.begin(), pending_.end(),
                    [](const Pending& p) { return p.kind != Pending::kCommand; })) {
      Settle();
    }
  }

  // Receives what is under way and forgets the batches read ahead.
  void DropAhead() {
    if (!pending_.empty() && session != nullptr && Conn() != nullptr) Settle();
    pending_.clear();
    aheads_.clear();
  }

  std::map<const Stmt*, Ahead> aheads_;
  std::vector<Pending> pending_;
  // The results of the last declaration.
  Result began_{nullptr, PQclear};
  Result declared_{nullptr, PQclear};
  // The bind texts of the last small query sent.
  std::vector<std::string> sentValues_;

  int openStreams_ = 0;  // open stream cursors inside the read transaction
  bool inTransaction_ = false;
  bool aborted_ = false;
  bool lookupSavepoint_ = false;  // the savepoint for tolerant lookups is set
};

}  // namespace

}  // namespace sstkez::db

// The module's entry point (kPostgresqlModuleEntry).
extern "C" sstkez::db::Backend* sstkez_postgresql_backend() {
  return new sstkez::db::PostgresqlBackend();
}
