// String lists, pointer lists, collections and sets.
#include <gtest/gtest.h>

#include "platform/core/Classes.h"
#include "platform/core/LetterCase.h"
#include "support/CodePageScope.h"

using namespace platform;

TEST(StringList, SortFoldsLettersAndBreaksTiesByBytes) {
    // Folded to upper case, "1" (0x31) comes first, and the three spellings of alpha tie; the
    // bytes then order them, since 'L' (0x4C) is below 'l' (0x6C): ALPHA, Alpha, alpha.
    TStringList List{"beta", "Alpha", "alpha", "ALPHA", "_x", "Zed", "1"};
    List.Sort();
    // Folded to upper case, "_" (0x5F) sorts after the letters; ties go by byte order.
    std::vector<String> Expected{"1", "ALPHA", "Alpha", "alpha", "beta", "Zed", "_x"};
    // ASSERT rather than EXPECT, so the loop below never reads Expected past its end when the
    // counts differ.
    ASSERT_EQ(List.Count(), static_cast<int>(Expected.size()));
    for (int I = 0; I < List.Count(); ++I)
        EXPECT_EQ(List[I], Expected[I]) << I;
}

TEST(StringList, SortPutsTheSpellingsOfALetterTogether) {
    struct {
        TCodePage CodePage;
        std::vector<String> Strings;
        // The expected orders put accented letters after an ASCII Z and keep each letter's two
        // spellings side by side, capital first; in Windows-1250, Š and š (upper 0x8A) precede Č
        // and č (upper 0xC8).
        std::vector<String> Sorted;
    } Cases[] = {
        {cpUTF8,
         {"öl", "Über", "ärzte", "Öl", "Ärzte", "Zebra"},
         {"Zebra", "Ärzte", "ärzte", "Öl", "öl", "Über"}},
        {cpWindows1250,
         {"\x9A"
          "a",
          "\xC8"
          "a",
          "\x8A"
          "a",
          "\xE8"
          "a"},  // ša Ča Ša ča
         {"\x8A"
          "a",
          "\x9A"
          "a",
          "\xC8"
          "a",
          "\xE8"
          "a"}},
    };
    for (const auto& Case : Cases) {
        // The scope ends with each pass of the loop, so every case starts again from UTF-8.
        testing_support::TCodePageScope CodePage(Case.CodePage);
        TStringList List;
        for (const String& S : Case.Strings)
            List.Append(S);
        List.Sort();
        std::vector<String> Sorted;
        for (int I = 0; I < List.Count(); ++I)
            Sorted.push_back(List[I]);
        EXPECT_EQ(Sorted, Case.Sorted);
    }
}

TEST(StringList, TextRoundTripAndChangeEvents) {
    TStringList List;
    int Changes = 0;
    List.OnChange = [&](TObject*) { ++Changes; };
    // SetText splits at "\r\n" and at "\n" alike and keeps the empty line as an item, yet sends
    // one notice; GetText joins with "\n" and ends with one, so the "\r" is not kept.
    List.SetText("a\r\nb\n\nc");
    EXPECT_EQ(Changes, 1);  // one notice for the whole update
    ASSERT_EQ(List.Count(), 4);
    EXPECT_EQ(List[2], "");
    EXPECT_EQ(List.GetText(), "a\nb\n\nc\n");
    EXPECT_EQ(List.IndexOf("c"), 3);
    // IndexOf matches bytes exactly, unlike Sort's folding.
    EXPECT_EQ(List.IndexOf("C"), -1);
    List.Delete(0);
    EXPECT_EQ(Changes, 2);
    // After the delete Count is 3, so index 3 lies past the end, and Insert at 5 lies beyond
    // Count.
    EXPECT_THROW(List.Get(3), EListError);
    EXPECT_THROW(List.Insert(5, "x"), EListError);
}

// The change notice held back while work runs comes when it ends: a handler's error then
// passes on; when the work fails, its error passes on instead (two at once would end the
// program).
TEST(StringList, HeldUpdatesOfFailedWorkPassTheWorksErrorOnAndNotTheHandlers) {
    TStringList List;
    List.OnChange = [](TObject*) { throw Exception("handler"); };
    auto Fill = [&](bool Fail) {
        WithUpdatesHeld(List, [&] {
            List.Add("a");
            if (Fail)
                throw Exception("work");
        });
    };
    try {
        // "a" is added, then the work throws; the held notice still runs its throwing handler, but
        // the work's error is the one that arrives.
        Fill(true);
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "work");
    }
    try {
        Fill(false);
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "handler");
    }
    // Both adds remain even though each fill ended in an error.
    EXPECT_EQ(List.Count(), 2);
}

TEST(PointerList, RemoveAndBounds) {
    int A = 1, B = 2;
    TList<int> List;
    List.Add(&A);
    List.Add(&B);
    List.Add(&A);
    // Only the first &A is removed and its index 0 returned, leaving B, A.
    EXPECT_EQ(List.Remove(&A), 0);
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(List[1], &A);
    EXPECT_THROW(List.Items(2), EListError);
}

namespace {
class TNamedItem : public TCollectionItem {
  public:
    using TCollectionItem::TCollectionItem;
    String Text;
};

class TCountingCollection : public TCollection {
  public:
    // The factory makes every item a TNamedItem, which the static_casts below rely on.
    TCountingCollection() : TCollection([](TCollection* C) { return new TNamedItem(C); }) {}
    int Updates = 0;

  protected:
    void Update(TCollectionItem*) override { ++Updates; }
};
}  // namespace

TEST(Collection, IdsAreUniqueAndNeverReused) {
    TCountingCollection Items;
    auto* First = static_cast<TNamedItem*>(Items.Add());
    auto* Second = static_cast<TNamedItem*>(Items.Add());
    EXPECT_NE(First->GetID(), Second->GetID());
    int SecondID = Second->GetID();
    Items.Delete(1);
    auto* Third = Items.Add();
    // Deleting Second frees its index but not its ID, so Third takes index 1 with a new ID.
    EXPECT_NE(Third->GetID(), SecondID);
    EXPECT_EQ(Items.FindItemID(SecondID), nullptr);
    EXPECT_EQ(Items.FindItemID(First->GetID()), First);
    EXPECT_EQ(Third->GetIndex(), 1);
}

TEST(Collection, ItemDestroyedOnItsOwnLeavesTheCollection) {
    TCountingCollection Items;
    Items.Add();
    TCollectionItem* Item = Items.Add();
    int UpdatesBefore = Items.Updates;
    // Deleting an item by itself takes it out of its collection and sends an Update.
    delete Item;
    EXPECT_EQ(Items.Count(), 1);
    EXPECT_GT(Items.Updates, UpdatesBefore);
    Items.Items(0)->SetIndex(0);
    EXPECT_THROW(Items.Items(1), EListError);
}

namespace {
// cfBit10 leaves a gap, so the bits follow the ordinals, not the count of members.
enum TColourFlag : uint8_t { cfRed, cfGreen, cfBlue, cfBit10 = 10 };
using TColourFlags = TSet<TColourFlag, uint16_t>;
}  // namespace

TEST(Set, BitNStandsForOrdinalN) {
    TColourFlags S{cfGreen, cfBit10};
    EXPECT_EQ(S.Bits(), (1u << 1) | (1u << 10));
    EXPECT_TRUE(S.Contains(cfGreen));
    EXPECT_FALSE(S.Contains(cfRed));
    // Bit 10 (0x400), bit 1 (0x2) and bit 0 (0x1) give 0x0403.
    EXPECT_EQ((S | TColourFlags{cfRed}).Bits(), 0x0403);
    EXPECT_EQ((S & TColourFlags{cfGreen, cfBlue}), TColourFlags{cfGreen});
    EXPECT_EQ((S - TColourFlags{cfGreen}), TColourFlags{cfBit10});
    // Exclude returns the set, so the calls chain; bits 1 and 2 then remain, 0x0006.
    S.Exclude(cfBit10).Include(cfBlue);
    EXPECT_EQ(S.Bits(), 0x0006);
}

TEST(TextRoutines, ByteRules) {
    // Trim drops control bytes and NULs at both ends as well as spaces; the length keeps the NULs
    // in the string.
    EXPECT_EQ(Trim(String("\x01 a b\t\x20", 6)), "a b");
    EXPECT_EQ(Trim(String("\0x\0", 3)), "x");
    // UpperCase changes only a to z; the bytes above 0x7F and the braces pass unchanged.
    EXPECT_EQ(UpperCase("abz\xE8\x9E{}"), "ABZ\xE8\x9E{}");
    EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
    EXPECT_THROW(Assert(false, "broken"), EAssertionFailed);
    try {
        Assert(false, "broken");
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "broken");
    }
}
