// A person's form (a grid over a table of customers, and the database's transactions) used
// through a session of edits while the connection to the server, or the disk, fails at each
// point in turn. The session runs once without failure to count its points (the flights to
// the server, or the writes and syncs of the database file and its journal), then once for
// every point with a failure there: a connection cut before the server hears a request or
// after it answered, a write or sync that fails, a disk that is full. After each failure the
// person's change is kept in the form or stored once, the error says what happened, and once
// the failure is gone the session goes on to store every change exactly once.
//
// VARN_FAULT_POINTS=FIRST[-LAST] runs only those points: a point that ends the process hides
// those after it.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/DBGrids.h"
#include "platform/data/DBTables.h"
#include "support/FaultyDisk.h"
#include "support/RoundTripProxy.h"
#include "support/TestDatabase.h"

namespace {

using namespace platform;
using testing_support::TFaultyDisk;
using testing_support::TRoundTripProxy;
using testing_support::TTestEngine;

std::string CustomerSql(TTestEngine Engine) {
    return testing_support::CreateTableWithNumberedKey(Engine, "customer", 5) +
           ", \"Name\" VARCHAR(30) NOT NULL, \"City\" VARCHAR(30),"
           " \"Visits\" INTEGER NOT NULL DEFAULT 0);"
           "INSERT INTO customer VALUES (1, 'Adams', 'Oslo', 3), (2, 'Baker', 'Rome', 5),"
           " (3, 'Carter', 'Lima', 0), (4, 'Dunn', 'Oslo', 1);";
}

// The customers as a connection of the test's own reads them: each record's name, city and
// visits, in order. Keys are left out, since a sequence skips the numbers that inserts rolled
// back drew.
using TStored = std::vector<std::string>;

const char* StoredSql =
    "SELECT \"Name\" || '|' || COALESCE(\"City\", '') || '|' || \"Visits\" FROM customer "
    "ORDER BY 1";

std::string Joined(const std::vector<std::string>& Lines, const char* Separator) {
    std::string Text;
    for (const std::string& Line : Lines)
        Text += (Text.empty() ? "" : Separator) + Line;
    return Text;
}

std::string Lowered(std::string Text) {
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return Text;
}

bool Mentions(const std::string& Message, std::initializer_list<const char*> Words) {
    const std::string Text = Lowered(Message);
    return std::any_of(Words.begin(), Words.end(),
                       [&](const char* Word) { return Text.find(Word) != std::string::npos; });
}

// A message on one line.
std::string OneLine(std::string Message) {
    std::replace(Message.begin(), Message.end(), '\n', ' ');
    std::replace(Message.begin(), Message.end(), '\t', ' ');
    return Message;
}

const char* StateName(TDataSetState State) {
    switch (State) {
        case dsInactive:
            return "closed";
        case dsBrowse:
            return "browsing";
        case dsEdit:
            return "editing";
        case dsInsert:
            return "inserting";
        default:
            return "calculating";
    }
}

// Where the failures come from: how a run arms one, what the person is told of it, and the
// database as another program sees it.
class TFaults {
  public:
    virtual ~TFaults() = default;
    virtual std::string Name() const = 0;
    // Makes the customers afresh, and arms the failure at Point (none for 0) for the next run.
    virtual void StartRun(int64_t Point) = 0;
    virtual void EndRun() = 0;
    virtual std::string DatabaseName() const = 0;
    // The points passed since StartRun; whether the failure struck.
    virtual int64_t Points() const = 0;
    virtual bool Struck() const = 0;
    // The failure is gone: the network is back, the disk has room.
    virtual void Heal() = 0;
    virtual TStored Stored() = 0;
    virtual void ExecuteAsAnotherUser(const std::string& Sql) = 0;
    // Whether the database may have done the work of a request whose answer was lost.
    virtual bool AnswerMayBeLost() const = 0;
    // What the message of the failure must say, and whether Message says it.
    virtual std::string WhatHappened() const = 0;
    virtual bool SaysWhatHappened(const std::string& Message) const = 0;
    // Whether a transaction may go on after one of its statements failed (the engine undid
    // that statement alone); else the failure ends it.
    virtual bool TransactionMayOutliveAFailure() const = 0;
};

// The connection to the server is cut at a flight, through a proxy that each run makes anew
// (so that the process knows nothing of the table from an earlier run, and every run asks
// the same flights); the customers are made afresh in one batch.
class TServerFaults : public TFaults {
  public:
    explicit TServerFaults(TRoundTripProxy::TCutMode Mode)
        : FMode(Mode), FDb(CustomerSql(testing_support::tePostgreSQL)) {}

    std::string Name() const override {
        return FMode == TRoundTripProxy::cmBeforeRequest
                   ? "the connection cut before the server hears the request"
                   : "the connection cut after the server answered";
    }
    void StartRun(int64_t Point) override {
        FDb.Execute(
            "DELETE FROM customer;"
            "INSERT INTO customer VALUES (1, 'Adams', 'Oslo', 3), (2, 'Baker', 'Rome', 5),"
            " (3, 'Carter', 'Lima', 0), (4, 'Dunn', 'Oslo', 1);"
            "ALTER SEQUENCE customer_id RESTART WITH 5");
        FProxy = std::make_unique<TRoundTripProxy>(FDb.ConnInfo());
        RegisterAlias(Alias, dePostgreSQL, FProxy->ConnInfo());
        if (Point > 0)
            FProxy->CutAtFlight(Point, FMode);
    }
    void EndRun() override {
        UnregisterAlias(Alias);
        FProxy.reset();
    }
    std::string DatabaseName() const override { return Alias; }
    int64_t Points() const override { return FProxy->Flights(); }
    bool Struck() const override { return FProxy->HasCut(); }
    void Heal() override {}  // a cut is made once; new connections pass
    TStored Stored() override { return FDb.Column(StoredSql); }
    void ExecuteAsAnotherUser(const std::string& Sql) override { FDb.Execute(Sql); }
    bool AnswerMayBeLost() const override { return FMode == TRoundTripProxy::cmAfterAnswer; }
    std::string WhatHappened() const override { return "the connection was lost"; }
    bool SaysWhatHappened(const std::string& Message) const override {
        return Mentions(Message, {"connection"}) &&
               Mentions(Message, {"lost", "closed", "reset", "broken"});
    }
    bool TransactionMayOutliveAFailure() const override { return false; }

  private:
    const char* Alias = "FLIGHTS";
    TRoundTripProxy::TCutMode FMode;
    testing_support::TPostgresTestDatabase FDb;
    std::unique_ptr<TRoundTripProxy> FProxy;
};

// The disk fails under the database file, its rollback journal or its write-ahead log: a
// new file each run, made unseen, in memory where the system has a folder there (each run
// syncs the file some fifty times, and a disk takes its time for each).
class TDiskFaults : public TFaults {
  public:
    TDiskFaults(TFaultyDisk::TFault Fault, bool WriteAheadLog)
        : FFault(Fault), FWriteAheadLog(WriteAheadLog) {}

    std::string Name() const override {
        return std::string(FFault == TFaultyDisk::fdIoError ? "a write or sync failing"
                                                            : "a full disk") +
               (FWriteAheadLog ? " (write-ahead log)" : " (rollback journal)");
    }
    void StartRun(int64_t Point) override {
        {
            TFaultyDisk::TUnseen Unseen(FDisk);
            std::error_code NoMemoryFolder;
            const bool InMemory = std::filesystem::is_directory("/dev/shm", NoMemoryFolder);
            FFile = std::make_unique<testing_support::TSQLiteTestDatabase>(
                std::string(FWriteAheadLog ? "PRAGMA journal_mode = WAL;" : "") +
                    CustomerSql(testing_support::teSQLite),
                InMemory ? "/dev/shm" : "");
        }
        FDisk.FailAt(Point, FFault);
    }
    void EndRun() override {
        FDisk.Heal();
        TFaultyDisk::TUnseen Unseen(FDisk);
        FFile.reset();
    }
    std::string DatabaseName() const override { return FFile->DatabaseName(); }
    int64_t Points() const override { return FDisk.Points(); }
    bool Struck() const override { return FDisk.Failed(); }
    void Heal() override { FDisk.Heal(); }
    TStored Stored() override {
        TFaultyDisk::TUnseen Unseen(FDisk);
        return FFile->Column(StoredSql);
    }
    void ExecuteAsAnotherUser(const std::string& Sql) override {
        TFaultyDisk::TUnseen Unseen(FDisk);
        FFile->Execute(Sql);
    }
    bool AnswerMayBeLost() const override { return false; }
    std::string WhatHappened() const override {
        return FFault == TFaultyDisk::fdIoError ? "disk I/O error" : "database or disk is full";
    }
    bool SaysWhatHappened(const std::string& Message) const override {
        return Mentions(Message, {Lowered(WhatHappened()).c_str()});
    }
    bool TransactionMayOutliveAFailure() const override { return true; }

  private:
    TFaultyDisk FDisk;
    TFaultyDisk::TFault FFault;
    bool FWriteAheadLog;
    std::unique_ptr<testing_support::TSQLiteTestDatabase> FFile;
};

// The person's form: a grid over the customers, and the database whose transactions the
// form starts and commits.
struct TCustomerForm {
    explicit TCustomerForm(const std::string& DatabaseName) {
        Form->SetBounds(0, 0, 800, 600);
        Table = new TTable(Form.get());
        Table->SetName("Customers");
        Table->SetDatabaseName(DatabaseName);
        Table->SetTableName("customer");
        auto* Source = new TDataSource(Form.get());
        Source->SetDataSet(Table);
        auto* Grid = new TDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 600, 300);
        Grid->SetDataSource(Source);
        Database = new TDatabase(Form.get());
        Database->SetDatabaseName(DatabaseName);
    }

    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TTable* Table = nullptr;
    TDatabase* Database = nullptr;
};

// What a step of the session does, and what a failure in it must leave: the form, and the
// customers as another program reads them; then how the person goes on once the failure is
// gone, and what that must store.
enum TStepKind : uint8_t {
    // Reads records; nothing the person typed is pending. A failure leaves the form browsing,
    // or closed, and the customers as they were; the person opens the form again if it closed
    // and does the step again.
    skRead,
    // The person types: the database is not asked, so nothing may fail.
    skTyping,
    // Writes what the person typed. A failure leaves the form editing or inserting with the
    // typed values, and the customers as before the post, or, when the answer to work done was
    // lost, with the change once. The person posts again, which must store the change once: a
    // change stored already may be refused (as another user's, it seems), and the person then
    // sees it stored.
    skPost,
    // Removes the current record. A failure leaves the form browsing on that record, and the
    // record stored (or, the answer to work done lost, gone); the person deletes it again,
    // which may be refused when it is gone already.
    skDelete,
    // A post that another user's change stops with "Record changed by another user". A failure
    // leaves the form editing with the typed values and the other user's change stored; posted
    // again, it is stopped the same way.
    skConflict,
    // Starts the transaction. A failure leaves none open; the person starts it again.
    skStart,
    // Commits it. A failure ends the transaction and leaves nothing of it stored, or, the
    // answer to the commit lost, all of it: the person does the transaction again from its
    // start, or sees it stored.
    skCommit,
    // Closes the form's table and database: nothing may fail.
    skClose
};
// Within the transaction a failure that ends it must say so (the posts before it are gone
// too) and leave nothing of it stored; the person does the transaction again from its start.
// Where the engine undid the failed statement alone (SQLite), the transaction may go on: the
// person does the step again.

using TValues = std::vector<std::pair<const char*, const char*>>;

struct TStep {
    std::string Name;
    TStepKind Kind;
    std::function<void()> Act;
    // A post's: the values the person typed, which a failed post keeps in the fields; a
    // delete's: the record that stays current when it fails.
    TValues Values = {};
    bool InTransaction = false;  // between the transaction's start and its commit
};

const char* ConflictMessage = "Customers: Record changed by another user";

// The session, once per run on a new form.
std::vector<TStep> SessionSteps(TCustomerForm& F, TFaults& Faults) {
    TTable& T = *F.Table;
    auto Type = [&T](const TValues& Values) {
        return [&T, Values] {
            if (T.GetState() == dsBrowse)
                T.Edit();
            for (const auto& [Field, Text] : Values)
                T.FieldByName(Field)->SetAsString(Text);
        };
    };
    auto Find = [&T](const char* Name) {
        return [&T, Name] {
            if (!T.Locate("Name", Name, {}))
                throw std::runtime_error(std::string(Name) + " is not found");
        };
    };
    auto Post = [&T] { T.Post(); };
    auto Append = [&T] { T.Append(); };
    const TValues Anders{{"Name", "Anders"}, {"City", "Oslo"}, {"Visits", "3"}};
    const TValues Fry{{"Name", "Fry"}, {"City", "Bern"}, {"Visits", "2"}};
    const TValues Dunning{{"Name", "Dunning"}, {"City", "Oslo"}, {"Visits", "1"}};
    const TValues Gray{{"Name", "Gray"}, {"City", "Kyiv"}, {"Visits", "4"}};
    std::vector<TStep> Steps = {
        {"open the form", skRead, [&T] { T.Open(); }},
        {"type Anders over Adams", skTyping, Type({{"Name", "Anders"}})},
        {"post Anders", skPost, Post, Anders},
        {"append a record", skRead, Append},
        {"type Fry, Bern, 2", skTyping, Type(Fry)},
        {"post Fry", skPost, Post, Fry},
        {"find Carter", skRead, Find("Carter")},
        {"delete Carter", skDelete, [&T] { T.Delete(); }, {{"Name", "Carter"}}},
        {"find Baker", skRead, Find("Baker")},
        {"type 9 into Baker's visits, while another user makes them 7", skTyping,
         [&T, &Faults] {
             T.Edit();
             T.FieldByName("Visits")->SetAsString("9");
             Faults.ExecuteAsAnotherUser(
                 "UPDATE customer SET \"Visits\" = 7 WHERE \"Name\" = 'Baker'");
         }},
        {"post 9: the other user's change stops it",
         skConflict,
         [&T] {
             try {
                 T.Post();
             } catch (const EDatabaseError& Error) {
                 if (Error.Message() == ConflictMessage)
                     return;
                 throw;
             }
             throw std::runtime_error("the post overwrote another user's change");
         },
         {{"Name", "Baker"}, {"Visits", "9"}}},
        {"cancel and refresh", skRead,
         [&T] {
             T.Cancel();
             T.Refresh();
         }},
        {"start a transaction", skStart, [&F] { F.Database->StartTransaction(); }},
        {"find Dunn", skRead, Find("Dunn"), {}, true},
        {"type Dunning over Dunn", skTyping, Type({{"Name", "Dunning"}}), {}, true},
        {"post Dunning", skPost, Post, Dunning, true},
        {"append a record", skRead, Append, {}, true},
        {"type Gray, Kyiv, 4", skTyping, Type(Gray), {}, true},
        {"post Gray", skPost, Post, Gray, true},
        {"commit", skCommit, [&F] { F.Database->Commit(); }},
        {"close the form", skClose,
         [&F] {
             F.Table->Close();
             delete std::exchange(F.Database, nullptr);
         }},
    };
    return Steps;
}

// What the run without failure saw after a step: the stored customers, and the dataset's
// state and current record.
struct TSeen {
    TStored Stored;
    TDataSetState State = dsInactive;
    std::string Current;
    int64_t Points = 0;  // passed by the end of the step
};

// How an action ended: the message of what it threw, none when it succeeded.
std::optional<std::string> Attempt(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const Exception& Error) {
        return Error.Message();
    } catch (const std::exception& Error) {
        return std::string("(not a database error) ") + Error.what();
    }
    return std::nullopt;
}

// The session run at each point with a failure there, against what the run without failure
// saw.
class TSession {
  public:
    explicit TSession(TFaults& Faults) : FFaults(Faults) {}

    // Runs the session without failure, recording what it sees; gives the problems (none
    // when every step did what it should).
    std::vector<std::string> RunClean() {
        FClean.clear();
        FFaults.StartRun(0);
        FInitial = FFaults.Stored();
        auto Form = std::make_unique<TCustomerForm>(FFaults.DatabaseName());
        FForm = Form.get();
        std::vector<std::string> Problems;
        FStepNames.clear();
        for (const TStep& Step : SessionSteps(*Form, FFaults)) {
            if (std::optional<std::string> Error = Attempt(Step.Act))
                Problems.push_back(Step.Name + ": " + *Error);
            FClean.push_back(Seen(*Form));
            FStepNames.push_back(Step.Name);
        }
        FPoints = FFaults.Points();
        Form.reset();
        FForm = nullptr;
        FFaults.EndRun();
        return Problems;
    }
    int64_t Points() const { return FPoints; }
    // The steps with the points each passes, as the run without failure passed them.
    std::string PointsOfSteps() const {
        std::vector<std::string> Lines;
        for (size_t I = 0; I < FClean.size(); ++I) {
            const int64_t First = (I == 0 ? 0 : FClean[I - 1].Points) + 1;
            if (FClean[I].Points >= First)
                Lines.push_back(
                    FStepNames[I] + " " + std::to_string(First) +
                    (FClean[I].Points > First ? "-" + std::to_string(FClean[I].Points) : ""));
        }
        return Joined(Lines, ", ");
    }

    // Runs the session with the failure at Point; gives the problems found and adds a line
    // on what happened to Log.
    std::vector<std::string> RunFailingAt(int64_t Point, std::vector<std::string>& Log) {
        FFaults.StartRun(Point);
        FProblems.clear();
        FHappened = "[" + std::to_string(Point) + "] ";
        if (FFaults.Stored() != FInitial)
            Problem("the customers were not made afresh");
        auto Form = std::make_unique<TCustomerForm>(FFaults.DatabaseName());
        FForm = Form.get();
        std::vector<TStep> Steps = SessionSteps(*Form, FFaults);
        bool Redone = false;
        for (size_t I = 0; I < Steps.size() && FProblems.empty(); ++I) {
            const bool StruckBefore = FFaults.Struck();
            std::optional<std::string> Error = Attempt(Steps[I].Act);
            if (!Error) {
                if (!StruckBefore && FFaults.Struck())
                    FHappened += Steps[I].Name + ": nothing reported";
                CheckAsClean(*Form, I, Steps[I].Name);
                continue;
            }
            if (StruckBefore || !FFaults.Struck()) {
                Problem(Steps[I].Name + " failed " +
                        (StruckBefore ? "after the failure was gone" : "with no failure made") +
                        ": " + OneLine(*Error));
                break;
            }
            FHappened += Steps[I].Name + ": \"" + OneLine(*Error) + "\"";
            std::optional<size_t> Next;
            try {
                Next = AfterFailure(*Form, Steps, I, *Error, Redone);
            } catch (const std::exception& Failure) {
                Problem("the session cannot go on: " + OneLine(Failure.what()));
            }
            if (Next)
                I = *Next;
        }
        if (FProblems.empty() && !FFaults.Struck())
            Problem("the failure point was not reached: the runs differ");
        if (FProblems.empty() && FFaults.Stored() != FClean.back().Stored)
            Problem("at the end the customers are " + Joined(FFaults.Stored(), ", ") + ", not " +
                    Joined(FClean.back().Stored, ", "));
        Form.reset();
        FForm = nullptr;
        FFaults.EndRun();
        Log.push_back(FHappened);
        return FProblems;
    }

  private:
    static std::string Current(const TCustomerForm& F) {
        if (!F.Table->GetActive())
            return "";
        if (F.Table->IsEmpty())
            return "(none)";
        std::string Text;
        for (const char* Field : {"Name", "City", "Visits"})
            Text += (Text.empty() ? "" : "|") + F.Table->FieldByName(Field)->GetAsString();
        return Text;
    }
    TSeen Seen(const TCustomerForm& F) {
        return {FFaults.Stored(), F.Table->GetState(), Current(F), FFaults.Points()};
    }
    void Problem(const std::string& Text) { FProblems.push_back(Text); }

    // What the database held before step I, as the run without failure saw it.
    const TStored& StoredBefore(size_t I) const { return I == 0 ? FInitial : FClean[I - 1].Stored; }

    // After a step that succeeded: as the run without failure saw it.
    void CheckAsClean(const TCustomerForm& F, size_t I, const std::string& Name) {
        const TSeen Now = Seen(F);
        if (Now.Stored != FClean[I].Stored)
            Problem("after " + Name + " the customers are " + Joined(Now.Stored, ", ") + ", not " +
                    Joined(FClean[I].Stored, ", "));
        if (Now.State != FClean[I].State || Now.Current != FClean[I].Current)
            Problem("after " + Name + " the form is " + StateName(Now.State) + " on '" +
                    Now.Current + "', not " + StateName(FClean[I].State) + " on '" +
                    FClean[I].Current + "'");
    }

    // Checks the form and the database after step I failed with Error, then lets the person go
    // on once the failure is gone; gives the step to go on after, when not the next.
    std::optional<size_t> AfterFailure(TCustomerForm& F, const std::vector<TStep>& Steps, size_t I,
                                       const std::string& Error, bool& Redone) {
        const TStep& Step = Steps[I];
        TTable& T = *F.Table;
        const TStored Stored = FFaults.Stored();
        const bool Before = Stored == StoredBefore(I);
        const bool After = Stored == FClean[I].Stored;
        const bool TransactionStep = Step.InTransaction || Step.Kind == skCommit;
        const bool TransactionEnded = TransactionStep && !F.Database->InTransaction();
        FHappened += std::string(", ") + StateName(T.GetState()) +
                     (Before  ? ", stored as before"
                      : After ? ", stored"
                              : ", stored otherwise");
        if (TransactionStep)
            FHappened += TransactionEnded ? ", transaction ended" : ", transaction open";

        // The message says what happened; when the failure ended the transaction, it says
        // that too, so that the person knows the earlier posts of it are gone.
        if (!FFaults.SaysWhatHappened(Error))
            Problem(Step.Name + " failed with \"" + OneLine(Error) + "\", which does not say " +
                    FFaults.WhatHappened());
        if (TransactionEnded && Step.InTransaction && !Mentions(Error, {"transaction"}))
            Problem(Step.Name + " failed with \"" + OneLine(Error) +
                    "\", which does not say that the transaction ended");
        if (TransactionStep && !TransactionEnded && !FFaults.TransactionMayOutliveAFailure())
            Problem(Step.Name + " failed, yet the transaction still counts as open");
        // A failure reported for a change that was stored (its answer lost) says it may have
        // been.
        const bool Writes = Step.Kind == skPost || Step.Kind == skConflict || Step.Kind == skDelete;
        if (Writes && After && !Before && !TransactionEnded &&
            !Mentions(Error, {"may have been stored"}))
            Problem(Step.Name + " failed with \"" + OneLine(Error) +
                    "\", though it was stored, and does not say it may have been");

        CheckFormAfterFailure(T, Step);
        CheckStoredAfterFailure(Steps, I, Stored, TransactionEnded);
        if (!FProblems.empty())
            return std::nullopt;

        // The failure is gone, and the person goes on.
        FFaults.Heal();
        if (TransactionEnded) {
            const size_t Start = TransactionStart(Steps);
            if (After && Step.Kind == skCommit) {
                // The commit's work was done: the person sees it once the form is refreshed.
                FHappened += "; refreshed";
                ShowStored(T);
                ReturnTo(T, FClean[I]);
                return std::nullopt;
            }
            if (Redone)
                throw std::runtime_error("the transaction failed again");
            Redone = true;
            FHappened += "; the transaction again";
            ShowStored(T);
            ReturnTo(T, FClean[Start - 1]);
            return Start - 1;
        }
        TryAgain(T, Step, I, After);
        return std::nullopt;
    }

    // A failed step leaves the form browsing (a read may close it), or editing with what the
    // person typed.
    void CheckFormAfterFailure(TTable& T, const TStep& Step) {
        const TDataSetState State = T.GetState();
        switch (Step.Kind) {
            case skRead:
                if (State != dsBrowse && State != dsInactive)
                    Problem(Step.Name + " failed and left the form " + StateName(State));
                break;
            case skTyping:
                Problem(Step.Name + " reached the database");
                break;
            case skPost:
            case skConflict:
                if (State != dsEdit && State != dsInsert) {
                    Problem(Step.Name + " failed and left the form " + StateName(State) +
                            ": what the person typed is gone");
                    break;
                }
                for (const auto& [Field, Text] : Step.Values)
                    if (T.FieldByName(Field)->GetAsString() != Text)
                        Problem(Step.Name + " failed and left " + Field + " '" +
                                T.FieldByName(Field)->GetAsString() + "', not '" + Text + "'");
                break;
            case skDelete:
                if (State != dsBrowse)
                    Problem(Step.Name + " failed and left the form " + StateName(State));
                else if (T.FieldByName("Name")->GetAsString() != Step.Values[0].second)
                    Problem(Step.Name + " failed and left the form on '" +
                            T.FieldByName("Name")->GetAsString() + "'");
                break;
            case skStart:
                if (State != dsBrowse)
                    Problem(Step.Name + " failed and left the form " + StateName(State));
                break;
            case skCommit:
                // A failed commit has the form read what is stored, and a read may close it.
                if (State != dsBrowse && State != dsInactive)
                    Problem(Step.Name + " failed and left the form " + StateName(State));
                break;
            case skClose:
                Problem(Step.Name + " failed");
                break;
        }
    }

    // Each change is stored once or not at all: a failure reported means nothing was written,
    // unless the failure was the loss of the answer to work done. A transaction that ended
    // before its commit leaves nothing of it.
    void CheckStoredAfterFailure(const std::vector<TStep>& Steps, size_t I, const TStored& Stored,
                                 bool TransactionEnded) {
        const TStep& Step = Steps[I];
        std::vector<const TStored*> Allowed;
        if (TransactionEnded)
            Allowed.push_back(&StoredBefore(TransactionStart(Steps)));
        else
            Allowed.push_back(&StoredBefore(I));
        if (FFaults.AnswerMayBeLost() && (!TransactionEnded || Step.Kind == skCommit))
            Allowed.push_back(&FClean[I].Stored);
        if (std::none_of(Allowed.begin(), Allowed.end(),
                         [&](const TStored* S) { return *S == Stored; })) {
            std::vector<std::string> Expected;
            for (const TStored* S : Allowed)
                Expected.push_back(Joined(*S, ", "));
            Problem(Step.Name + " failed and left the customers " + Joined(Stored, ", ") +
                    ", not " + Joined(Expected, " or "));
        }
    }

    static size_t TransactionStart(const std::vector<TStep>& Steps) {
        return static_cast<size_t>(std::find_if(Steps.begin(), Steps.end(),
                                                [](const TStep& S) { return S.Kind == skStart; }) -
                                   Steps.begin());
    }

    // The form shows what is stored: what was pending is dropped, and the records read anew.
    static void ShowStored(TTable& T) {
        if (!T.GetActive()) {
            T.Open();
            return;
        }
        T.Cancel();
        T.Refresh();
    }

    // The person goes back to the record the run without failure was on, after the form was
    // opened or read anew.
    void ReturnTo(TTable& T, const TSeen& Clean) {
        const std::string Name = Clean.Current.substr(0, Clean.Current.find('|'));
        if (T.GetState() == dsBrowse && !Name.empty() && Current(*FForm) != Clean.Current)
            T.Locate("Name", Name, {});
    }

    // The person does the failed step again, the failure gone; a change the database already
    // holds may be refused (another user's, it seems), and the person then sees it stored.
    void TryAgain(TTable& T, const TStep& Step, size_t I, bool AlreadyStored) {
        // Told that a new record may have been stored, the person looks before posting it
        // again: the form cannot know a key the server drew, and a second post would store the
        // record twice.
        if (Step.Kind == skPost && T.GetState() == dsInsert && AlreadyStored) {
            FHappened += "; stored already, refreshed";
            ShowStored(T);
            if (Seen(*FForm).Stored != FClean[I].Stored)
                Problem(Step.Name + " is stored otherwise than once");
            ReturnTo(T, FClean[I]);
            return;
        }
        const bool Reopened = Step.Kind == skRead && !T.GetActive();
        if (Reopened)
            T.Open();
        std::optional<std::string> Error = Attempt(Step.Act);
        const bool Refreshed =
            Error && AlreadyStored && (Step.Kind == skPost || Step.Kind == skDelete);
        if (Refreshed) {
            FHappened += "; again: \"" + OneLine(*Error) + "\", refreshed";
            ShowStored(T);
        } else if (Error) {
            Problem(Step.Name + " again, the failure gone: " + OneLine(*Error));
            return;
        } else {
            FHappened += Reopened ? "; reopened, again: done" : "; again: done";
        }
        const TSeen Now = Seen(*FForm);
        if (Now.Stored != FClean[I].Stored)
            Problem(Step.Name + " again left the customers " + Joined(Now.Stored, ", ") + ", not " +
                    Joined(FClean[I].Stored, ", "));
        if (Now.State != FClean[I].State)
            Problem(Step.Name + " again left the form " + StateName(Now.State) + ", not " +
                    StateName(FClean[I].State));
        else if (!Reopened && !Refreshed && Now.Current != FClean[I].Current)
            Problem(Step.Name + " again left the form on '" + Now.Current + "', not '" +
                    FClean[I].Current + "'");
        ReturnTo(T, FClean[I]);
    }
    TFaults& FFaults;
    TStored FInitial;
    std::vector<TSeen> FClean;
    std::vector<std::string> FStepNames;
    int64_t FPoints = 0;
    std::vector<std::string> FProblems;
    std::string FHappened;
    TCustomerForm* FForm = nullptr;  // while a run is under way
};

// The points to run: all of them, or those VARN_FAULT_POINTS names ("7" or "7-12").
std::pair<int64_t, int64_t> PointsToRun(int64_t Points) {
    const char* Named = std::getenv("VARN_FAULT_POINTS");
    if (Named == nullptr || *Named == '\0')
        return {1, Points};
    const std::string Text = Named;
    const size_t Dash = Text.find('-');
    const int64_t First = std::stoll(Text.substr(0, Dash));
    const int64_t Last = Dash == std::string::npos ? First : std::stoll(Text.substr(Dash + 1));
    return {std::max<int64_t>(First, 1), std::min(Last, Points)};
}

// Runs the session without failure, then with the failure at each of its points.
void FailAtEveryPoint(TFaults& Faults) {
    TSession Session(Faults);
    std::vector<std::string> Problems = Session.RunClean();
    ASSERT_TRUE(Problems.empty()) << "Without any failure:\n" << Joined(Problems, "\n");
    ASSERT_GT(Session.Points(), 0)
        << "the session passed no point where " << Faults.Name() << " could strike";
    std::vector<std::string> Log;
    const auto [First, Last] = PointsToRun(Session.Points());
    for (int64_t Point = First; Point <= Last; ++Point) {
        Problems = Session.RunFailingAt(Point, Log);
        if (!Problems.empty())
            ADD_FAILURE() << Faults.Name() << ", at point " << Point << " of " << Session.Points()
                          << ":\n  " << Joined(Problems, "\n  ");
    }
    std::cout << Faults.Name() << ", at each of " << Session.Points() << " points ("
              << Session.PointsOfSteps() << "):\n  " << Joined(Log, "\n  ") << "\n";
}

}  // namespace

// The proxy's cut, on a plain session: a request cut before the server hears it is not done;
// one cut after the server answered is done, its client hearing only that the connection is
// gone; a connection made after the cut passes. Flights are counted as the client waits.
TEST(ServerFaultsProxy, ACutLosesTheRequestOrTheAnswerAndLaterConnectionsPass) {
    testing_support::TPostgresTestDatabase Db("CREATE TABLE note (n INTEGER)");
    for (TRoundTripProxy::TCutMode Mode :
         {TRoundTripProxy::cmBeforeRequest, TRoundTripProxy::cmAfterAnswer}) {
        Db.Execute("DELETE FROM note");
        TRoundTripProxy Proxy(Db.ConnInfo());
        PGconn* Conn = PQconnectdb(Proxy.ConnInfo().c_str());
        ASSERT_EQ(PQstatus(Conn), CONNECTION_OK) << PQerrorMessage(Conn);
        EXPECT_EQ(Proxy.Flights(), 1);
        PQclear(PQexec(Conn, "SELECT 1; SELECT 2"));
        EXPECT_EQ(Proxy.Flights(), 2);
        Proxy.CutAtFlight(3, Mode);
        PGresult* Result = PQexec(Conn, "INSERT INTO note VALUES (1)");
        EXPECT_NE(PQresultStatus(Result), PGRES_COMMAND_OK);
        PQclear(Result);
        EXPECT_EQ(PQstatus(Conn), CONNECTION_BAD);
        EXPECT_TRUE(Proxy.HasCut());
        PQfinish(Conn);
        EXPECT_EQ(Db.Column("SELECT count(*) FROM note")[0],
                  Mode == TRoundTripProxy::cmAfterAnswer ? "1" : "0");

        Conn = PQconnectdb(Proxy.ConnInfo().c_str());
        EXPECT_EQ(PQstatus(Conn), CONNECTION_OK) << PQerrorMessage(Conn);
        Result = PQexec(Conn, "INSERT INTO note VALUES (2)");
        EXPECT_EQ(PQresultStatus(Result), PGRES_COMMAND_OK);
        PQclear(Result);
        PQfinish(Conn);
        EXPECT_EQ(Proxy.Flights(), 5);
    }
}

struct TCutCase {
    TRoundTripProxy::TCutMode Mode;
    const char* Name;
    friend std::ostream& operator<<(std::ostream& Out, const TCutCase& Case) {
        return Out << Case.Name;
    }
};

class ServerFaults : public ::testing::TestWithParam<TCutCase> {};

TEST_P(ServerFaults, EveryChangeIsKeptOrStoredOnceWhereverTheConnectionIsCut) {
    TServerFaults Faults(GetParam().Mode);
    FailAtEveryPoint(Faults);
}

INSTANTIATE_TEST_SUITE_P(
    FailEveryFlight, ServerFaults,
    ::testing::Values(TCutCase{TRoundTripProxy::cmBeforeRequest, "RequestLost"},
                      TCutCase{TRoundTripProxy::cmAfterAnswer, "AnswerLost"}),
    [](const ::testing::TestParamInfo<TCutCase>& Info) { return Info.param.Name; });

struct TDiskCase {
    TFaultyDisk::TFault Fault;
    bool WriteAheadLog;
    const char* Name;
    friend std::ostream& operator<<(std::ostream& Out, const TDiskCase& Case) {
        return Out << Case.Name;
    }
};

class DiskFaults : public ::testing::TestWithParam<TDiskCase> {};

TEST_P(DiskFaults, EveryChangeIsKeptOrStoredOnceWhereverTheDiskFails) {
    TDiskFaults Faults(GetParam().Fault, GetParam().WriteAheadLog);
    FailAtEveryPoint(Faults);
}

INSTANTIATE_TEST_SUITE_P(
    FailEveryWrite, DiskFaults,
    ::testing::Values(TDiskCase{TFaultyDisk::fdIoError, false, "IoErrorRollbackJournal"},
                      TDiskCase{TFaultyDisk::fdIoError, true, "IoErrorWriteAheadLog"},
                      TDiskCase{TFaultyDisk::fdFull, false, "FullRollbackJournal"},
                      TDiskCase{TFaultyDisk::fdFull, true, "FullWriteAheadLog"}),
    [](const ::testing::TestParamInfo<TDiskCase>& Info) { return Info.param.Name; });
