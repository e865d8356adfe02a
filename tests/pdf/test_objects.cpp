// The exact text of every PDF object and of the file-level pieces, and the
// number formats under a locale with a decimal comma.
#include "PDFFormat.h"
#include "TIEPDFArrayObject.h"
#include "TIEPDFBooleanObject.h"
#include "TIEPDFDictionaryObject.h"
#include "TIEPDFIntegerObject.h"
#include "TIEPDFNameObject.h"
#include "TIEPDFRealObject.h"
#include "TIEPDFRefObject.h"
#include "TIEPDFStreamObject.h"
#include "TIEPDFStringObject.h"
#include "TPDFDateTime.h"
#include "TStream.h"
#include "VelmaroError.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <locale>
#include <memory>
#include <set>

namespace {

std::string Text(TIEPDFObject& object)
{
    TMemoryStream s;
    object.Write(s);
    return s.AsString();
}

struct WriteCase {
    const char* what;
    std::function<std::unique_ptr<TIEPDFObject>()> make;
    std::string expected;
};

std::unique_ptr<TIEPDFArrayObject> MediaBox()
{
    auto a = std::make_unique<TIEPDFArrayObject>();
    for (int v : {0, 0, 595, 842}) a->AddInteger(v);
    return a;
}

const std::vector<WriteCase>& WriteCases()
{
    static const std::vector<WriteCase> cases = {
        {"reference", [] { return std::make_unique<TIEPDFRefObject>(12, 0); }, "12 0 R"},
        {"integer", [] { return std::make_unique<TIEPDFIntegerObject>(-42); }, "-42"},
        {"integer above 2^31", [] { return std::make_unique<TIEPDFIntegerObject>(3'000'000'000); }, "3000000000"},
        {"whole real", [] { return std::make_unique<TIEPDFRealObject>(1.0); }, "1"},
        {"negative whole real", [] { return std::make_unique<TIEPDFRealObject>(-3.0); }, "-3"},
        {"half", [] { return std::make_unique<TIEPDFRealObject>(0.5); }, "0.50"},
        {"minus half", [] { return std::make_unique<TIEPDFRealObject>(-0.5); }, "-0.50"},
        {"real with two decimals", [] { return std::make_unique<TIEPDFRealObject>(-12.25); }, "-12.25"},
        {"real rounded to two decimals", [] { return std::make_unique<TIEPDFRealObject>(1.0 / 3); }, "0.33"},
        {"true", [] { return std::make_unique<TIEPDFBooleanObject>(true); }, "true"},
        {"false", [] { return std::make_unique<TIEPDFBooleanObject>(false); }, "false"},
        {"string escapes", [] { return std::make_unique<TIEPDFStringObject>("a(b)c\\d\ne\rf\tg\bh\fi"); },
         "(a\\(b\\)c\\\\d\\ne\\rf\\tg\\bh\\fi)"},
        {"string bytes above 127 unchanged", [] { return std::make_unique<TIEPDFStringObject>("caf\xE9\xFF"); },
         "(caf\xE9\xFF)"},
        {"name with space", [] { return std::make_unique<TIEPDFNameObject>("A B"); }, "/A#20B"},
        {"name byte E9", [] { return std::make_unique<TIEPDFNameObject>("caf\xE9"); }, "/caf#E9"},
        {"name keeps # and delimiters", [] { return std::make_unique<TIEPDFNameObject>("a#b(c)/"); }, "/a#b(c)/"},
        {"name byte 127 and control", [] { return std::make_unique<TIEPDFNameObject>(std::string("x\x7F\x01", 3)); },
         "/x#7F#01"},
        {"media box", [] { return MediaBox(); }, "[0 0 595 842 ]"},
        {"empty array", [] { return std::make_unique<TIEPDFArrayObject>(); }, "[]"},
        {"empty dictionary", [] { return std::make_unique<TIEPDFDictionaryObject>(); }, "<< >>"},
        {"nested dictionary",
         [] {
             auto d = std::make_unique<TIEPDFDictionaryObject>();
             d->AddName("Type", "Catalog");
             auto* inner = d->Add("GSF255", std::make_unique<TIEPDFDictionaryObject>());
             inner->AddReal("ca", 1.0);
             d->Add("Box", MediaBox());
             return d;
         },
         "<< /Type /Catalog\n/GSF255 << /ca 1\n>>\n/Box [0 0 595 842 ]\n>>"},
        {"stream length set from the data",
         [] {
             auto s = std::make_unique<TIEPDFStreamObject>("0123456789", 10);
             s->Dict().AddName("Filter", "LZWDecode");
             return s;
         },
         "<< /Length 10\n/Filter /LZWDecode\n>>\nstream\n0123456789\nendstream"},
        {"stream length of cached data",
         [] {
             auto s = std::make_unique<TIEPDFStreamObject>();
             s->AddContent("01234");
             s->AddContent("56789");
             s->FlushToCache();
             return s;
         },
         "<< /Length 10\n>>\nstream\n0123456789\nendstream"},
        {"empty stream", [] { return std::make_unique<TIEPDFStreamObject>(); }, "<< /Length 0\n>>\nstream\n\nendstream"},
    };
    return cases;
}

void ExpectAllWriteCases()
{
    for (const auto& c : WriteCases()) {
        auto object = c.make();
        EXPECT_EQ(Text(*object), c.expected) << c.what;
    }
}

} // namespace

TEST(PDFObjects, WriteTheirExactText) { ExpectAllWriteCases(); }

// Under a locale whose decimal separator is a comma, printf("%f") and
// iostreams would write "0,50"; the PDF text must not change.
TEST(PDFObjects, WriteTheSameTextUnderACommaLocale)
{
    struct CommaNumbers : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    const std::locale oldGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    const char* c = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
        if ((c = std::setlocale(LC_ALL, name))) break;

    // Make sure the test really runs under a comma locale for the C library too.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 0.5);
    ExpectAllWriteCases();
    EXPECT_EQ(FormatPDFFixed(297.5), "297.50");
    EXPECT_EQ(FormatPDFFixed(1234567.0), "1234567.00");

    std::setlocale(LC_ALL, oldC.c_str());
    std::locale::global(oldGlobal);
    if (!c) GTEST_SKIP() << "no German or French C locale installed (scripts/install-deps.sh generates de_DE.UTF-8); "
                            "only the C++ global locale was switched";
    EXPECT_STREQ(probe, "0,50") << "the C locale " << c << " does not use a decimal comma";
}

TEST(PDFObjects, DictionaryKeepsOrderInsertsAndFindsKeysIgnoringCase)
{
    TIEPDFDictionaryObject d;
    d.AddInteger("Length", 5);
    d.AddName("Filter", "RunLengthDecode");
    d.Insert(0, "Type", std::make_unique<TIEPDFNameObject>("XObject"));
    d.Insert(1, "Subtype", std::make_unique<TIEPDFNameObject>("Image"));
    d.AddInteger("length", 7); // a second entry of the same key: lookups find the first
    EXPECT_EQ(Text(d), "<< /Type /XObject\n/Subtype /Image\n/Length 5\n/Filter /RunLengthDecode\n/length 7\n>>");
    auto* length = dynamic_cast<TIEPDFIntegerObject*>(d.Get("LENGTH"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->Value, 5);
    EXPECT_EQ(d.Get("Missing"), nullptr);
    EXPECT_TRUE(d.Remove("length"));
    EXPECT_EQ(dynamic_cast<TIEPDFIntegerObject*>(d.Get("Length"))->Value, 7);
}

TEST(PDFObjects, ContainersDestroyTheirElementsAndReferencesOwnNothing)
{
    static int alive = 0;
    struct Counted : TIEPDFIntegerObject {
        Counted() : TIEPDFIntegerObject(0) { ++alive; }
        ~Counted() override { --alive; }
    };
    Counted shared; // an indirect object: owned by this scope, referred to by number
    shared.Index = 7;
    {
        TIEPDFDictionaryObject d;
        d.Add("Owned", std::make_unique<Counted>());
        d.AddRef("Shared", shared.Index);
        auto* a = d.Add("Arr", std::make_unique<TIEPDFArrayObject>());
        a->Add(std::make_unique<Counted>());
        a->AddRef(shared.Index);
        EXPECT_EQ(alive, 3);
        EXPECT_EQ(Text(d), "<< /Owned 0\n/Shared 7 0 R\n/Arr [0 7 0 R ]\n>>");
    }
    EXPECT_EQ(alive, 1);
}

TEST(PDFFormat, XRefEntriesAreTwentyBytesAndRefuseOffsetsBeyondTenDigits)
{
    EXPECT_EQ(FormatXRefEntry(15), "0000000015 00000 n \n");
    // Offsets past 2 GiB and 4 GiB keep every digit.
    EXPECT_EQ(FormatXRefEntry(3'000'000'000), "3000000000 00000 n \n");
    EXPECT_EQ(FormatXRefEntry(kMaxPDFXRefOffset), "9999999999 00000 n \n");
    EXPECT_EQ(FormatXRefEntry(0).size(), 20u);
    EXPECT_THROW(FormatXRefEntry(kMaxPDFXRefOffset + 1), EVelmaroError);
    try {
        FormatXRefEntry(10'000'000'000);
    } catch (const EVelmaroError& e) {
        EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
}

TEST(PDFFormat, DatesCarryTheZoneOffset)
{
    struct Case {
        int offset;
        const char* expected;
    } cases[] = {
        {180, "D:20240131174502+03'00'"}, {120, "D:20240131174502+02'00'"}, {0, "D:20240131174502+00'00'"},
        {-300, "D:20240131174502-05'00'"}, {330, "D:20240131174502+05'30'"}, {-570, "D:20240131174502-09'30'"},
    };
    for (const auto& c : cases) {
        TPDFDateTime dt{2024, 1, 31, 17, 45, 2, c.offset};
        EXPECT_EQ(FormatPDFDate(dt), c.expected) << c.offset;
    }
    EXPECT_EQ(FormatPDFDate({987, 3, 4, 5, 6, 7, 0}), "D:09870304050607+00'00'");
}

TEST(PDFFormat, NowReadsTheLocalZoneFromTheSystem)
{
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    struct Case {
        const char* tz;
        const char* suffix;
    } cases[] = {{"UTC0", "+00'00'"}, {"XXX-2", "+02'00'"}, {"YYY5", "-05'00'"}};
    for (const auto& c : cases) {
        ::setenv("TZ", c.tz, 1);
        ::tzset();
        const std::string text = FormatPDFDate(TPDFDateTime::Now());
        EXPECT_EQ(text.size(), 23u) << text;
        EXPECT_EQ(text.substr(16), c.suffix) << c.tz;
    }
    if (old) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST(PDFFormat, DocumentIDsAreFreshLowerCaseHexOf16Bytes)
{
    TPDFDocumentID id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = uint8_t(0x10 * i + 0x0A);
    EXPECT_EQ(FormatPDFID(id), "<0a1a2a3a4a5a6a7a8a9aaabacadaeafa>");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) seen.insert(FormatPDFID(RandomPDFDocumentID()));
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(seen.begin()->size(), 34u);
}

TEST(PDFFormat, TextStringsAreLatin1WhenTheyFitElseUTF16)
{
    EXPECT_EQ(PDFTextString("Scan (1)"), "Scan (1)");
    EXPECT_EQ(PDFTextString("Caf\xC3\xA9"), "Caf\xE9");
    EXPECT_EQ(PDFTextString("\xE2\x82\xAC" "1"), std::string("\xFE\xFF\x20\xAC\x00\x31", 6));
    EXPECT_EQ(PDFTextString("\xF0\x9F\x93\x84"), std::string("\xFE\xFF\xD8\x3D\xDC\xC4", 6)); // U+1F4C4, a pair
    EXPECT_EQ(PDFTextString("bad\xFF"), "bad\xFF"); // not UTF-8: kept byte for byte
}

TEST(PDFObjects, AShortWriteThrows)
{
    struct FullStream : TMemoryStream {
        std::size_t Write(const void* data, std::size_t count) override
        {
            const std::size_t room = Size() >= 8 ? 0 : std::min<std::size_t>(count, 8 - Size());
            return TMemoryStream::Write(data, room);
        }
    } full;
    TIEPDFStringObject s("longer than eight bytes");
    EXPECT_THROW(s.Write(full), EVelmaroError);
}
