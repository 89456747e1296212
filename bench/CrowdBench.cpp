// A crowd on one server: many users, each a process of its own with its own connection,
// browse the large table at once through the data layer and the controls of a form (a grid
// 30 rows tall, a title sort and a locate edit on one data source): title clicks, type-to-find,
// page keys, filters, and posts, some of them to a few records everybody edits. Reports per
// action the median and 99th-percentile latency and the errors, the server's connections in
// use, and checks the posts: each either landed or reported a conflict, none was lost and
// none applied twice.
//
//   CrowdBench [--users N] [--seconds S]
//
// VARN_PG_CONNINFO names the server (scripts/with-postgres.sh sets it); the users connect to
// VARN_CROWD_CONNINFO when set (a connection pooler in front of the server), else to the
// server itself. Runs on the loopback only, bounded by S seconds (default 60, 50 users).
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "LargePgDb.h"
#include "PgConnection.h"
#include "platform/controls/DBGrids.h"
#include "platform/controls/Input.h"
#include "platform/data/DBEngine.h"
#include "platform/data/DBTables.h"
#include "varn/locateedit/DBLocateEdit.h"
#include "support/GridDriving.h"
#include "varn/titlesort/DBGridTitleSort.h"

namespace varnbench {

namespace {

using namespace platform;
using std::chrono::microseconds;

constexpr int ShownRecords = 30;
constexpr int HotRecords = 20;  // the records every user now and then edits
const char* const Alias = "VarnCrowd";

// What one user did: an action, how long it took, and how it ended.
struct TOutcome {
    std::string Action;
    int64_t Micros = 0;
    std::string Result;  // "ok", "conflict" or the error's message
};

// One user at a form over the large table, doing what a person does, with pauses between.
class TUser {
  public:
    TUser(int Number, std::chrono::seconds Length)
        : FRandom(static_cast<unsigned>(Number) * 7919u + 17u),
          FDeadline(Clock::now() + Length) {}

    std::vector<TOutcome> Run() {
        Timed("open", [&] { Build(); });
        while (Clock::now() < FDeadline) {
            Pause();
            switch (Pick(7)) {
                case 0:
                    Timed("title click", [&] { ClickTitle(Pick(2) == 0 ? "Name" : "City"); });
                    break;
                case 1:
                    TypeToFind();
                    break;
                case 2:
                    for (int I = 0; I < 3; ++I)
                        Timed("page down", [&] { FInput.Press(VK_NEXT); });
                    break;
                case 3:
                    Timed("filter", [&] { ApplyFilter(); });
                    Pause();
                    Timed("filter off", [&] { FTable->SetFiltered(false); });
                    break;
                case 4:
                    Timed("Ctrl+End", [&] { FInput.Press(VK_END, {ssCtrl}); });
                    break;
                case 5:
                    Post("post", [&] { return true; });
                    break;
                default:
                    Post("post (hot record)", [&] {
                        return FTable->Locate("Id", std::to_string(1 + Pick(HotRecords)), {});
                    });
                    break;
            }
        }
        Timed("close", [&] { FTable->Close(); });
        return std::move(FOutcomes);
    }

  private:
    void Build() {
        FForm->SetBounds(0, 0, 800, 40 + 26 * (ShownRecords + 1));
        FTable = new TTable(FForm.get());
        FTable->SetDatabaseName(Alias);
        FTable->SetTableName("people");
        auto* Source = new TDataSource(FForm.get());
        Source->SetDataSet(FTable);
        FGrid = new TDBGrid(FForm.get());
        FGrid->SetParent(FForm.get());
        FGrid->SetBounds(0, 36, 800, FForm->GetHeight() - 36);
        for (const char* Name : {"Id", "Name", "City", "Visits"})
            FGrid->GetColumns()->Add()->SetFieldName(Name);
        FSort = new varn::TDBGridTitleSort(FForm.get());
        FSort->SetStrictServerIndexing(false);
        FSort->RegisterGrid(FGrid);
        FGrid->OnTitleClick = [this](TColumn* Column) { FSort->Execute(Column); };
        FSearch = new varn::TDBLocateEdit(FForm.get());
        FSearch->SetParent(FForm.get());
        FSearch->SetBounds(8, 6, 200, 24);
        FSearch->SetDataSource(Source);
        FGrid->SetDataSource(Source);
        FTable->Open();
        FGrid->SetFocus();
    }

    void ClickTitle(const std::string& FieldName) {
        const TPoint P = testing_support::TitleCentre(*FGrid, FieldName);
        FInput.Click(P.X, P.Y);
    }

    // Types a prefix a name may begin with into the emptied search box, key by key, after a
    // click on the Name title unless the names are in order already (the search runs on the
    // first field of the order).
    void TypeToFind() {
        if (FTable->GetIndexFieldNames() != "Name")
            Timed("title click", [&] { ClickTitle("Name"); });
        static const char* const Prefixes[] = {"Ben", "Mor", "Wil", "Hart", "Col",
                                               "Smal", "Pen", "Row", "Ell", "Kir"};
        const std::string Prefix = Prefixes[Pick(std::size(Prefixes))];
        FInput.ClickOn(*FSearch);
        FSearch->SetText("");
        for (char C : Prefix)
            Timed("keystroke", [&] { FInput.TypeChar(C); });
        FInput.ClickOn(*FGrid);
    }

    void ApplyFilter() {
        static const char* const Cities[] = {"Kelso", "Riverton", "Fenwick", "Dalton", "Marlow"};
        FTable->SetFilter(std::string("City = '") + Cities[Pick(std::size(Cities))] +
                          "' AND Visits > " + std::to_string(Pick(20)));
        FTable->SetFiltered(true);
    }

    // Adds one to the Visits of the record Choose leaves current (when it gives true), and
    // posts it after a pause as long as a person takes to type it; the post is timed. A
    // conflict is an outcome of its own: the user cancels and goes on.
    template <class TChoose>
    void Post(const char* Action, TChoose&& Choose) {
        if (!Choose() || FTable->IsEmpty())
            return;
        TField* Visits = FTable->FieldByName("Visits");
        FTable->Edit();
        Visits->SetAsInteger(Visits->GetAsInteger() + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto Start = Clock::now();
        try {
            FTable->Post();
            Add(Action, Start, "ok");
        } catch (const EDatabaseError& E) {
            const std::string Message = E.Message();
            const bool Conflict = Message.find("by another user") != std::string::npos;
            Add(Action, Start, Conflict ? "conflict" : Message);
            FTable->Cancel();
        }
    }

    template <class TWork>
    void Timed(const char* Action, TWork&& Work) {
        const auto Start = Clock::now();
        try {
            Work();
            Add(Action, Start, "ok");
        } catch (const std::exception& E) {
            Add(Action, Start, E.what());
        }
    }
    void Add(const char* Action, Clock::time_point Start, const std::string& Result) {
        const auto Took = std::chrono::duration_cast<microseconds>(Clock::now() - Start);
        FOutcomes.push_back({Action, Took.count(), Result});
    }

    // A person's pause between two actions: 50 to 250 ms.
    void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(50 + Pick(200))); }
    size_t Pick(size_t Count) { return std::uniform_int_distribution<size_t>(0, Count - 1)(FRandom); }

    std::mt19937 FRandom;
    Clock::time_point FDeadline;
    std::unique_ptr<TForm> FForm = std::make_unique<TForm>(nullptr);
    TInput FInput{*FForm};
    TTable* FTable = nullptr;
    TDBGrid* FGrid = nullptr;
    varn::TDBGridTitleSort* FSort = nullptr;
    varn::TDBLocateEdit* FSearch = nullptr;
    std::vector<TOutcome> FOutcomes;
};

// The outcomes as lines of "action<TAB>micros<TAB>result"; tabs and line ends of a message
// become blanks.
void WriteOutcomes(const std::string& Path, const std::vector<TOutcome>& Outcomes) {
    std::ofstream Out(Path);
    for (const TOutcome& O : Outcomes) {
        std::string Result = O.Result;
        std::replace_if(Result.begin(), Result.end(), [](char C) { return C == '\t' || C == '\n'; },
                        ' ');
        Out << O.Action << '\t' << O.Micros << '\t' << Result << '\n';
    }
}

std::vector<TOutcome> ReadOutcomes(const std::string& Path) {
    std::vector<TOutcome> Outcomes;
    std::ifstream In(Path);
    std::string Line;
    while (std::getline(In, Line)) {
        std::istringstream Fields(Line);
        TOutcome O;
        std::string Micros;
        std::getline(Fields, O.Action, '\t');
        std::getline(Fields, Micros, '\t');
        std::getline(Fields, O.Result);
        O.Micros = std::stoll(Micros);
        Outcomes.push_back(O);
    }
    return Outcomes;
}

// A user's process: its own connection, its own form; exits with 0 when it could report.
[[noreturn]] void RunUser(int Number, const std::string& ConnInfo, std::chrono::seconds Length,
                          const std::string& ReportPath) {
    int Status = 0;
    try {
        RegisterAlias(Alias, dePostgreSQL, ConnInfo);
        TUser User(Number, Length);
        WriteOutcomes(ReportPath, User.Run());
    } catch (const std::exception& E) {
        std::fprintf(stderr, "user %d: %s\n", Number, E.what());
        Status = 1;
    }
    std::fflush(nullptr);
    _exit(Status);
}

int64_t SumOfVisits(TPgConnection& Server) {
    TPgResult Result = Server.Query("SELECT COALESCE(SUM(\"Visits\"), 0) FROM people");
    return std::stoll(PQgetvalue(Result.get(), 0, 0));
}

// The client connections the server holds for its database, other than the asking one.
int ServerConnections(TPgConnection& Server) {
    TPgResult Result = Server.Query(
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
        "backend_type = 'client backend' AND pid <> pg_backend_pid()");
    return std::stoi(PQgetvalue(Result.get(), 0, 0));
}

double Percentile(std::vector<int64_t> Values, double P) {
    std::sort(Values.begin(), Values.end());
    const size_t At = static_cast<size_t>(P * static_cast<double>(Values.size() - 1) + 0.5);
    return static_cast<double>(Values[std::min(At, Values.size() - 1)]) / 1000.0;
}

struct TOptions {
    int Users = 50;
    int Seconds = 60;
};

TOptions ParseOptions(int argc, char** argv) {
    TOptions Options;
    for (int I = 1; I < argc; ++I) {
        const std::string Arg = argv[I];
        if (Arg == "--users" && I + 1 < argc)
            Options.Users = std::atoi(argv[++I]);
        else if (Arg == "--seconds" && I + 1 < argc)
            Options.Seconds = std::atoi(argv[++I]);
        else
            throw std::runtime_error("usage: CrowdBench [--users N] [--seconds S]");
    }
    if (Options.Users < 1 || Options.Users > 200 || Options.Seconds < 1 || Options.Seconds > 1800)
        throw std::runtime_error("--users takes 1 to 200, --seconds 1 to 1800");
    return Options;
}

int Run(int argc, char** argv) {
    const TOptions Options = ParseOptions(argc, argv);
    const std::string ServerInfo = PostgresConnInfo();
    if (ServerInfo.empty())
        throw std::runtime_error("VARN_PG_CONNINFO is not set (run through scripts/with-postgres.sh)");
    const char* Crowd = std::getenv("VARN_CROWD_CONNINFO");
    const std::string UserInfo = Crowd != nullptr && *Crowd != '\0' ? Crowd : ServerInfo;
    CopyLargeDbToPostgres(TLargeDbFile::Get().Path(), ServerInfo);

    TPgConnection Server(ServerInfo);
    const int64_t VisitsBefore = SumOfVisits(Server);
    const auto Folder = std::filesystem::temp_directory_path() /
                        ("varn-crowd-" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
    std::fflush(nullptr);

    std::vector<pid_t> Users;
    for (int I = 0; I < Options.Users; ++I) {
        const pid_t Pid = fork();
        if (Pid < 0)
            throw std::runtime_error("Cannot start a user process");
        if (Pid == 0)
            RunUser(I, UserInfo, std::chrono::seconds(Options.Seconds),
                    (Folder / (std::to_string(I) + ".tsv")).string());
        Users.push_back(Pid);
    }

    // The server's connections while the users work, until the last has ended.
    int MostConnections = 0, Failed = 0;
    size_t Running = Users.size();
    while (Running > 0) {
        MostConnections = std::max(MostConnections, ServerConnections(Server));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int Status = 0;
        pid_t Ended;
        while ((Ended = waitpid(-1, &Status, WNOHANG)) > 0) {
            --Running;
            if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
                ++Failed;
        }
    }

    std::map<std::string, std::vector<int64_t>> Times;
    std::map<std::string, int> Errors;
    std::map<std::string, std::string> FirstError;
    int64_t Landed = 0, Conflicts = 0;
    for (int I = 0; I < Options.Users; ++I)
        for (const TOutcome& O : ReadOutcomes((Folder / (std::to_string(I) + ".tsv")).string())) {
            Times[O.Action].push_back(O.Micros);
            if (O.Action.rfind("post", 0) == 0 && (O.Result == "ok" || O.Result == "conflict"))
                (O.Result == "ok" ? Landed : Conflicts) += 1;
            else if (O.Result != "ok" && Errors[O.Action]++ == 0)
                FirstError[O.Action] = O.Result;
        }
    std::filesystem::remove_all(Folder);
    const int64_t VisitsAfter = SumOfVisits(Server);

    std::printf("%d users for %d s, connecting to %s\n", Options.Users, Options.Seconds,
                Crowd != nullptr ? "the pooler (VARN_CROWD_CONNINFO)" : "the server");
    std::printf("| action | count | median ms | p99 ms | errors |\n|---|---|---|---|---|\n");
    for (const auto& [Action, Micros] : Times)
        std::printf("| %s | %zu | %.2f | %.2f | %d |\n", Action.c_str(), Micros.size(),
                    Percentile(Micros, 0.5), Percentile(Micros, 0.99), Errors[Action]);
    for (const auto& [Action, Message] : FirstError)
        std::printf("first error of %s: %s\n", Action.c_str(), Message.c_str());
    std::printf("server connections in use: at most %d\n", MostConnections);
    std::printf("posts: %lld landed, %lld conflicts; Visits grew by %lld (%s)\n",
                static_cast<long long>(Landed), static_cast<long long>(Conflicts),
                static_cast<long long>(VisitsAfter - VisitsBefore),
                VisitsAfter - VisitsBefore == Landed ? "none lost, none twice" : "MISMATCH");
    std::printf("user processes that failed: %d\n", Failed);
    TLargeDbFile::Get().Release();
    return VisitsAfter - VisitsBefore == Landed && Failed == 0 ? 0 : 1;
}

}  // namespace

}  // namespace varnbench

int main(int argc, char** argv) {
    try {
        return varnbench::Run(argc, argv);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "CrowdBench: %s\n", E.what());
        return 2;
    }
}
