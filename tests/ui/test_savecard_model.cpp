// The save card's logic without widgets: first-start defaults, options
// remembered per format, the compression list per colour mode, the keys and
// their value forms.
#include <TSaveCardModel.h>
#include <TSaveSettingsKeys.h>
#include <TmdVelmaroWorkValue.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <ostream>

// Readable failures for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// PrintTo sits inside Qt's namespace next to QString, so googletest finds it by argument-dependent
// lookup and prints failing strings in quotes instead of as bytes.
QT_END_NAMESPACE

namespace {

// Installed language data as the card would find it.
const QStringList kOcrLanguages{"deu", "eng", "fra"};

// ReadSaveAs selects among these items, and cmbSavePaperSizeChange takes an index into this list,
// so the tests look up indexes with indexOf. "Auto" is what a first start selects.
const QStringList kPapers{"A0", "A1", "A2", "A3", "A4", "A5", "A6", "B5",
                          "US Letter", "US Legal", "US Ledger", "US Tabloid", "Auto"};

// A work value and a save card model bound to it, seeded with stored INI lines. It counts every
// preview request the model makes.
struct Card {
    TmdVelmaroWorkValue wv;
    // Declared after wv, so wv is already constructed when the model is built from it.
    TSaveCardModel model{wv};
    int previews = 0;

    // The lines are set before any model call reads them. An empty list stands for a first start
    // with no saved choices.
    explicit Card(const QStringList& params = {})
    {
        wv.paramsINI().SetLines(params);
        // Starts at 128, but a first start expects 172 afterwards. That shows ReadSaveAs replaces
        // the effective threshold rather than keeping the one it finds.
        wv.FConvertToBWThreshold = 128;
        model.SetPaperItems(kPapers);
        model.SetOcrLanguageItems(kOcrLanguages);
        // The handler captures this, so a Card must stay where it was built. The tests only
        // construct Cards in place and never copy them.
        model.OnPreviewChanged = [this] { ++previews; };
    }
};

// Returns the names of the visible rows in row order. The names array must follow TSaveRow's order
// up to SaveRowCount, or rows are reported under the wrong name.
QStringList VisibleRows(const TSaveCardModel& m)
{
    static const char* const names[] = {"color", "threshold", "resolution", "compression", "paper", "onefile", "quality"};
    QStringList rows;
    for (int r = 0; r < SaveRowCount; ++r)
        if (m.RowVisible(static_cast<TSaveRow>(r)))
            rows << names[r];
    return rows;
}

} // namespace

// With no stored keys: PDF, grey (index 1), JPEG compression (PDF code 4), paper Auto, one file
// on, threshold 172. Each choice is also copied into the work value's effective fields.
TEST(SaveCardModel, FirstStartIsGreyJpegPdfAutoOneFile)
{
    Card c;
    // ReadSaveAs returns the scan panel's settings and also loads the save options for the stored
    // format.
    const TScanPanelSettings scan = c.model.ReadSaveAs();

    EXPECT_EQ(scan, TScanPanelSettings{});
    EXPECT_EQ(c.wv.FcurResolution, 200);
    EXPECT_EQ(c.wv.FcurColor, 1);
    ASSERT_TRUE(c.model.Format().has_value());
    EXPECT_EQ(*c.model.Format(), TSaveFormat::PDF);
    EXPECT_EQ(c.model.ColorIndex(), 1);
    EXPECT_EQ(c.model.CompressionItems(), (QStringList{"UNCOMPRESSED", "JPEG", "LZW"}));
    EXPECT_EQ(c.model.CompressionText(), "JPEG");
    EXPECT_EQ(c.model.PaperText(), "Auto");
    EXPECT_TRUE(c.model.MultiPage());
    EXPECT_EQ(c.model.Threshold(), 172);
    // Grey hides the threshold row.
    EXPECT_EQ(VisibleRows(c.model), (QStringList{"color", "compression", "paper", "onefile"}));

    EXPECT_EQ(c.wv.FSaveFileEXT, ".pdf");
    EXPECT_EQ(c.wv.FSaveColorPaper, "GREY");
    EXPECT_EQ(c.wv.FcurPDF_Compression, 4);
    EXPECT_EQ(c.wv.FConvertToBWThreshold, 172);
    EXPECT_EQ(c.wv.FSaveSizePaperPDF, "Auto");
    EXPECT_TRUE(c.wv.FSaveMultiPage);
    // Only TIFF and JPEG load a resolution, so the effective DPI stays 0.
    EXPECT_EQ(c.wv.FSaveDPI, 0) << "PDF does not load a resolution";
}

// For each format, the rows shown with Black-White (colour index 0). The threshold row only
// appears for Black-White, so choosing colour (index 2) hides it again.
TEST(SaveCardModel, RowsFollowFormatAndColour)
{
    struct Case {
        TSaveFormat format;
        QStringList rows; // with Black-White chosen
    } cases[] = {
        {TSaveFormat::PDF, {"color", "threshold", "compression", "paper", "onefile"}},
        {TSaveFormat::TIFF, {"color", "threshold", "resolution", "compression", "onefile"}},
        {TSaveFormat::JPEG, {"color", "threshold", "resolution", "quality"}},
        {TSaveFormat::PNG, {"color", "threshold"}},
    };
    // One card serves every case. SelectFormat loads the newly chosen format's own remembered
    // options each time.
    Card c;
    c.model.ReadSaveAs();
    for (const Case& k : cases) {
        c.model.SelectFormat(k.format);
        c.model.cmbSaveColorChange(0);
        EXPECT_EQ(VisibleRows(c.model), k.rows) << static_cast<int>(k.format);
        c.model.cmbSaveColorChange(2);
        EXPECT_FALSE(c.model.RowVisible(TSaveRow::Threshold));
    }
    // Back from JPEG (no one-file row) to PDF shows the row again.
    c.model.SelectFormat(TSaveFormat::JPEG);
    EXPECT_FALSE(c.model.RowVisible(TSaveRow::OneFile));
    c.model.SelectFormat(TSaveFormat::PDF);
    EXPECT_TRUE(c.model.RowVisible(TSaveRow::OneFile));
}

// Each format remembers its own colour, compression and resolution. Leaving TIFF for PDF and
// coming back restores TIFF's Black-White, G4FAX (code 2) and 300 dpi.
TEST(SaveCardModel, TiffBlackWhiteG4SurvivesSwitchToPdfAndBack)
{
    Card c;
    c.model.ReadSaveAs();
    c.model.SelectFormat(TSaveFormat::TIFF);
    c.model.cmbSaveColorChange(0);
    // In the Black-White list, index 1 is G4FAX.
    c.model.cmbSaveCompressionChange(1);
    // Resolution index 4 gives 300 dpi, as checked after the return to TIFF.
    c.model.cmbSaveDPIChange(4);
    ASSERT_EQ(c.model.CompressionText(), "G4FAX");

    c.model.SelectFormat(TSaveFormat::PDF);
    EXPECT_EQ(c.model.ColorIndex(), 1) << "PDF keeps its own grey";
    EXPECT_EQ(c.model.CompressionText(), "JPEG");
    EXPECT_EQ(c.wv.FcurPDF_Compression, 4);

    c.model.SelectFormat(TSaveFormat::TIFF);
    EXPECT_EQ(c.model.ColorIndex(), 0);
    EXPECT_EQ(c.model.CompressionItems(), (QStringList{"UNCOMPRESSED", "G4FAX", "G3Fax", "LZW"}));
    EXPECT_EQ(c.model.CompressionText(), "G4FAX");
    EXPECT_EQ(c.wv.FcurPDF_Compression, 2);
    EXPECT_EQ(c.wv.FSaveColorPaper, "BW");
    EXPECT_EQ(c.wv.FSaveDPI, 300);
    EXPECT_TRUE(c.model.RowVisible(TSaveRow::Threshold));
}

// The stored value is the list index, but the effective PDF code comes from the item's text. For
// example, Black-White index 1 (G4FAX) gives code 2, while colour index 1 (JPEG) gives code 4.
// JBIG2 is appended last, so indexes stored before it existed still point to the same items.
TEST(SaveCardModel, CompressionItemGivesPdfCode)
{
    struct Case {
        int color;
        int index;
        const char* text;
        int code;
    } cases[] = {
        {0, 0, "UNCOMPRESSED", 0}, {0, 1, "G4FAX", 2}, {0, 2, "G3Fax", 3}, {0, 3, "LZW", 5},
        {0, 4, "JBIG2", 6}, // after the older items, whose stored indexes stay
        {1, 0, "UNCOMPRESSED", 0}, {1, 1, "JPEG", 4},  {2, 2, "LZW", 5},
    };
    Card c;
    c.model.ReadSaveAs();
    for (const Case& k : cases) {
        c.model.cmbSaveColorChange(k.color);
        c.model.cmbSaveCompressionChange(k.index);
        EXPECT_EQ(c.model.CompressionText(), k.text);
        EXPECT_EQ(c.wv.FcurPDF_Compression, k.code) << k.text;
        // FSaveCompressPDF keeps the index, not the code.
        EXPECT_EQ(c.wv.FSaveCompressPDF, k.index) << "remembered for PDF";
    }
}

// JBIG2 appears only in the PDF list for Black-White.
TEST(SaveCardModel, JbigTwoIsOfferedForBlackAndWhitePdfOnly)
{
    EXPECT_EQ(TSaveOptionLists::CompressionItems(TSaveFormat::PDF, ColorBW),
              (QStringList{"UNCOMPRESSED", "G4FAX", "G3Fax", "LZW", "JBIG2"}));
    EXPECT_FALSE(TSaveOptionLists::CompressionItems(TSaveFormat::PDF, ColorGrey).contains("JBIG2"));
    EXPECT_FALSE(TSaveOptionLists::CompressionItems(TSaveFormat::TIFF, ColorBW).contains("JBIG2"));
}

// A colour switch keeps the remembered index, not the item's text. Index 3 does not exist in the
// three-item colour list, so nothing is selected and the code is left unchanged. Index 1 exists
// and becomes JPEG.
TEST(SaveCardModel, SwitchingColourKeepsRememberedIndexOrLeavesNone)
{
    Card c;
    c.model.ReadSaveAs();
    // Black-White LZW is index 3; the colour list has three items.
    c.model.cmbSaveColorChange(0);
    c.model.cmbSaveCompressionChange(3);
    ASSERT_EQ(c.wv.FcurPDF_Compression, 5);
    c.model.cmbSaveColorChange(2);
    EXPECT_EQ(c.model.CompressionIndex(), -1);
    EXPECT_EQ(c.wv.FcurPDF_Compression, 5) << "stays LZW while nothing is shown";
    EXPECT_EQ(c.wv.FSaveColorPaper, "COLOR");

    // Black-White G4FAX (index 1) to colour shows JPEG (index 1).
    c.model.cmbSaveColorChange(0);
    c.model.cmbSaveCompressionChange(1);
    ASSERT_EQ(c.wv.FcurPDF_Compression, 2);
    c.model.cmbSaveColorChange(2);
    EXPECT_EQ(c.model.CompressionText(), "JPEG");
    EXPECT_EQ(c.wv.FcurPDF_Compression, 4);
}

// A threshold change sets the effective value and only the current format's stored value, here
// PNG's. PDF's stored 172 is left alone, and each change asks for a new preview.
TEST(SaveCardModel, ThresholdGoesToEffectiveAndCurrentFormatOnly)
{
    Card c;
    c.model.ReadSaveAs();
    c.model.SelectFormat(TSaveFormat::PNG);
    const int before = c.previews;
    c.model.ThresholdChange(90);
    EXPECT_EQ(c.wv.FConvertToBWThreshold, 90);
    EXPECT_EQ(c.wv.FSaveBlackTresholdPNG, 90);
    EXPECT_EQ(c.wv.FSaveBlackTresholdPDF, 172);
    EXPECT_GT(c.previews, before) << "the page view redraws its preview";

    // Values above the range are clamped: 400 becomes 255.
    c.model.ThresholdChange(400);
    EXPECT_EQ(c.model.Threshold(), 255);

    // A programmatic load does not write back.
    c.model.no_refre = true;
    c.model.ThresholdChange(10);
    c.model.no_refre = false;
    EXPECT_EQ(c.wv.FSaveBlackTresholdPNG, 255);

    // Switching format shows that format's threshold as the effective one.
    c.model.SelectFormat(TSaveFormat::TIFF);
    EXPECT_EQ(c.wv.FConvertToBWThreshold, 172);
}

// PNG has no resolution row and loads no DPI of its own. It keeps whatever TIFF or JPEG last
// loaded: 0 after the first-start PDF, and 600 after JPEG index 5.
TEST(SaveCardModel, PngUsesResolutionLastLoadedForTiffOrJpeg)
{
    Card c;
    c.model.ReadSaveAs();
    c.model.SelectFormat(TSaveFormat::PNG);
    EXPECT_EQ(c.wv.FSaveDPI, 0);
    c.model.SelectFormat(TSaveFormat::JPEG);
    c.model.cmbSaveDPIChange(5);
    c.model.SelectFormat(TSaveFormat::PNG);
    EXPECT_EQ(c.wv.FSaveDPI, 600);
}

// Quality and colour go to the JPEG keys. Multi-page is forced off for JPEG and restored from
// PDF's own stored choice on the way back.
TEST(SaveCardModel, JpegOptionsAndOneFileOff)
{
    Card c;
    c.model.ReadSaveAs();
    c.model.SelectFormat(TSaveFormat::JPEG);
    c.model.cbJpgQualityChange(4);
    c.model.cmbSaveColorChange(2);
    EXPECT_EQ(c.wv.FSaveQualityJPEG, 4);
    EXPECT_EQ(c.wv.FColorPaperJPEG, 2);
    EXPECT_FALSE(c.wv.FSaveMultiPage) << "JPEG always writes one file per page";
    c.model.SelectFormat(TSaveFormat::PDF);
    EXPECT_TRUE(c.wv.FSaveMultiPage) << "PDF's one-file choice comes back";
    EXPECT_EQ(c.wv.FSaveQualityJPEG, 4);
}

// SaveFileEXT is matched without regard to case and becomes a lower-case extension with a dot. An
// empty or unrecognised value falls back to PDF.
TEST(SaveCardModel, StoredFormatSelectsItsItem)
{
    struct Case {
        const char* value;
        TSaveFormat format;
        const char* ext;
    } cases[] = {
        {"tif", TSaveFormat::TIFF, ".tif"}, {"Jpeg", TSaveFormat::JPEG, ".jpeg"}, {"PNG", TSaveFormat::PNG, ".png"},
        {"", TSaveFormat::PDF, ".pdf"},     {"bmp", TSaveFormat::PDF, ".pdf"},
    };
    for (const Case& k : cases) {
        Card c({QString("SaveFileEXT=") + k.value});
        c.model.ReadSaveAs();
        EXPECT_EQ(*c.model.Format(), k.format) << k.value;
        EXPECT_EQ(c.wv.FSaveFileEXT, k.ext);
    }
}

// Out-of-range indexes leave their list with no selection (-1). The effective colour is not
// overwritten, and unknown paper text is still copied through. A value that is not a number or is
// blank gets its default. For multi-page, only an exact TRUE counts, so "true " reads as false.
TEST(SaveCardModel, OddStoredValuesLeaveListsWithoutSelection)
{
    Card c({"SaveColorPaperPDF=7", "SaveCompressPDF=9", "SaveSizePaperPDF=Folio", "SaveBlackTresholdPDF=abc",
            "SaveDPITIFF=-1", "SaveQualityJPEG=  ", "SaveMultiPagePDF=true "});
    c.wv.FSaveColorPaper = "COLOR";
    c.model.ReadSaveAs();
    EXPECT_EQ(c.model.ColorIndex(), -1);
    EXPECT_EQ(c.wv.FSaveColorPaper, "COLOR") << "the effective colour keeps its value";
    EXPECT_EQ(c.model.CompressionIndex(), -1);
    EXPECT_EQ(c.model.PaperIndex(), -1);
    EXPECT_EQ(c.wv.FSaveSizePaperPDF, "Folio") << "the writer falls back to its default size";
    EXPECT_EQ(c.model.Threshold(), 172) << "not a number: default";
    EXPECT_FALSE(c.model.MultiPage()) << "only TRUE without blanks is true";
    EXPECT_EQ(c.wv.FSaveQualityJPEG, 1) << "blank: default";
    c.model.SelectFormat(TSaveFormat::TIFF);
    EXPECT_EQ(c.model.DpiIndex(), -1);
}

// LoadOption reads the multi-page key differently from ReadSaveAs: only "1" ticks it, and even
// "TRUE" does not.
TEST(SaveCardModel, LoadOptionChecksOnlyForOne)
{
    for (const auto& [value, checked] : {std::pair{"1", true}, {"TRUE", false}, {"true", false}, {"", false}}) {
        Card c({QString("SaveMultiPagePDF=") + value});
        c.model.LoadOption();
        EXPECT_EQ(c.model.MultiPage(), checked) << value;
        EXPECT_EQ(c.wv.FSaveMultiPage, checked) << value;
    }
}

// Choices made for all four formats are written once, then read back by a new card built from the
// written lines.
TEST(SaveCardModel, SettingsSurviveARestart)
{
    Card first({"lang=german", "SaveCurFolder=/tmp/x"});
    first.model.ReadSaveAs();
    // PDF: colour, Black-White G3, threshold 99, paper A4, one file off.
    first.model.cmbSaveColorChange(0);
    first.model.cmbSaveCompressionChange(2);
    first.model.ThresholdChange(99);
    first.model.cmbSavePaperSizeChange(kPapers.indexOf("A4"));
    first.model.cbSaveMiltiPagePDFClick(false);
    // TIFF: colour LZW, 600 dpi, one file off.
    first.model.SelectFormat(TSaveFormat::TIFF);
    first.model.cmbSaveColorChange(2);
    first.model.cmbSaveCompressionChange(2);
    first.model.cmbSaveDPIChange(5);
    first.model.cbSaveMiltiPagePDFClick(false);
    // PNG: Black-White at 30.
    first.model.SelectFormat(TSaveFormat::PNG);
    first.model.cmbSaveColorChange(0);
    first.model.ThresholdChange(30);
    // JPEG: grey, 96 dpi, Low; the format in use at the end.
    first.model.SelectFormat(TSaveFormat::JPEG);
    first.model.cmbSaveColorChange(1);
    first.model.cmbSaveDPIChange(1);
    first.model.cbJpgQualityChange(4);
    // The scan panel settings become curResolution, curColor and four checkbox keys written as
    // 1/0, in field order.
    first.model.WriteSaveAs({300, 3, true, false, true, false});

    // Keys that are not save keys keep their place at the front. The rest follow in a fixed order:
    // indexes for colour, compression, DPI and quality, text for paper, TRUE/FALSE for flags, and
    // the format upper-cased without a dot. Thresholds never set remain 172.
    const QStringList expected{
        "lang=german", "SaveCurFolder=/tmp/x",
        "curResolution=300", "curColor=3", "chkitemFeederEnabled=1", "chkitemDuplexScanning=0",
        "chkitemShowScannerDialog=1", "chkitemVisibleDialog=0", "SaveFileEXT=JPEG",
        "SaveMultiPagePDF=FALSE", "SaveSizePaperPDF=A4", "SaveColorPaperPDF=0", "SaveBlackTresholdPDF=99",
        "SaveCompressPDF=2", "SaveMultiPageTIFF=FALSE", "SaveColorPaperTIFF=2", "SaveBlackTresholdTIFF=172",
        "SaveDPITIFF=5", "SaveCompressTIFF=2", "SaveQualityJPEG=4", "SaveColorPaperJPEG=1",
        "SaveBlackTresholdJPEG=172", "SaveDPIJPEG=1", "SaveColorPaperPNG=0", "SaveBlackTresholdPNG=30",
        "SaveOcrPDF=FALSE", "SaveOcrLanguages=eng", "SaveBlackWhiteMethod=THRESHOLD"};
    EXPECT_EQ(first.wv.paramsINI().Lines(), expected);

    // A new run reads the same choices back.
    Card second(first.wv.paramsINI().Lines());
    const TScanPanelSettings scan = second.model.ReadSaveAs();
    EXPECT_EQ(scan, (TScanPanelSettings{300, 3, true, false, true, false}));
    EXPECT_EQ(*second.model.Format(), TSaveFormat::JPEG);
    EXPECT_EQ(second.model.ColorIndex(), 1);
    EXPECT_EQ(second.model.DpiIndex(), 1);
    EXPECT_EQ(second.model.QualityIndex(), 4);
    // JPEG's DPI index 1 gives 96 dpi.
    EXPECT_EQ(second.wv.FSaveDPI, 96);
    second.model.SelectFormat(TSaveFormat::PDF);
    EXPECT_EQ(second.model.ColorIndex(), 0);
    EXPECT_EQ(second.model.CompressionText(), "G3Fax");
    EXPECT_EQ(second.model.Threshold(), 99);
    EXPECT_EQ(second.model.PaperText(), "A4");
    EXPECT_FALSE(second.model.MultiPage());
    // G3Fax is PDF code 3.
    EXPECT_EQ(second.wv.FcurPDF_Compression, 3);
    second.model.SelectFormat(TSaveFormat::TIFF);
    EXPECT_EQ(second.model.CompressionText(), "LZW");
    EXPECT_EQ(second.model.DpiIndex(), 5);
    second.model.SelectFormat(TSaveFormat::PNG);
    EXPECT_EQ(second.model.ColorIndex(), 0);
    EXPECT_EQ(second.model.Threshold(), 30);

    // Written again with the same format chosen, the list is the same.
    second.model.SelectFormat(TSaveFormat::JPEG);
    // Rewriting with the same format chosen must reproduce the list exactly, with no keys added or
    // moved.
    second.model.WriteSaveAs(scan);
    EXPECT_EQ(second.wv.paramsINI().Lines(), expected);
}

// OCR is offered for PDF in every colour and compression and for no other format. The setting
// joins ticked languages with '+' in the installed list's order, not the order they were ticked.
TEST(SaveCardModel, OcrAppliesToPdfInEveryColourAndCompression)
{
    Card c;
    c.model.ReadSaveAs();
    EXPECT_FALSE(c.model.Ocr()) << "off at first start";
    EXPECT_EQ(c.model.OcrLanguages(), QStringList{"eng"});
    EXPECT_EQ(c.model.OcrSetting(), "");

    c.model.cbSaveOcrClick(true);
    c.model.lstOcrLanguagesClick(0, true); // deu, ticked after eng: the list's order counts
    for (int f = 0; f < TSaveOptionLists::FormatCount; ++f) {
        const auto format = static_cast<TSaveFormat>(f);
        c.model.SelectFormat(format);
        for (int colour = 0; colour < TSaveOptionLists::ColorCount; ++colour) {
            c.model.cmbSaveColorChange(colour);
            // Formats without a compression list still get one pass, with index 0.
            const int compressions = std::max<int>(1, c.model.CompressionItems().size());
            for (int k = 0; k < compressions; ++k) {
                c.model.cmbSaveCompressionChange(k);
                const bool pdf = format == TSaveFormat::PDF;
                SCOPED_TRACE(testing::Message() << f << " " << colour << " " << c.model.CompressionText().toStdString());
                EXPECT_EQ(c.model.OcrEnabled(), pdf);
                EXPECT_EQ(c.model.OcrSetting(), pdf ? "deu+eng" : "");
            }
        }
    }

    // Without language data the item cannot be used at all.
    Card none;
    none.model.SetOcrLanguageItems({});
    none.model.ReadSaveAs();
    none.model.cbSaveOcrClick(true);
    EXPECT_FALSE(none.model.OcrEnabled());
    EXPECT_EQ(none.model.OcrSetting(), "");
    EXPECT_TRUE(none.model.OcrChoiceComplete());
}

// OCR on with no language ticked is incomplete only while PDF is chosen. Index 1 is "eng", the
// first-start default.
TEST(SaveCardModel, OcrWithoutALanguageIsRefusedForPdfOnly)
{
    Card c;
    c.model.ReadSaveAs();
    c.model.cbSaveOcrClick(true);
    c.model.lstOcrLanguagesClick(1, false);
    EXPECT_EQ(c.model.OcrLanguages(), QStringList{});
    EXPECT_FALSE(c.model.OcrChoiceComplete());
    c.model.SelectFormat(TSaveFormat::TIFF);
    EXPECT_TRUE(c.model.OcrChoiceComplete()) << "a TIFF carries no text";
    c.model.SelectFormat(TSaveFormat::PDF);
    c.model.cbSaveOcrClick(false);
    EXPECT_TRUE(c.model.OcrChoiceComplete());
}

// At first start only "eng" is ticked, and only if it is installed. Stored languages that are not
// installed are dropped, and the rest follow the installed order. The OCR flag ignores case and
// blanks, while a value that is not a boolean turns it off without affecting the languages.
TEST(SaveCardModel, OcrKeysReadAndWrittenBack)
{
    struct Case {
        const char* what;
        QStringList stored;
        QStringList installed;
        bool on;
        QStringList ticked;
        QStringList written; // SaveOcrPDF, SaveOcrLanguages
    } cases[] = {
        {"first start", {}, kOcrLanguages, false, {"eng"}, {"FALSE", "eng"}},
        {"first start without English data", {}, {"deu"}, false, {}, {"FALSE", ""}},
        {"several, one no longer installed",
         {"SaveOcrPDF=TRUE", "SaveOcrLanguages=fra+ita+deu"}, kOcrLanguages, true, {"deu", "fra"},
         {"TRUE", "deu+fra"}},
        {"blank languages, odd case and blanks",
         {"saveocrpdf= true ", "SaveOcrLanguages=  "}, kOcrLanguages, true, {"eng"},
         {"TRUE", "eng"}},
        {"not a boolean", {"SaveOcrPDF=yes please", "SaveOcrLanguages= deu + eng"}, kOcrLanguages, false,
         {"deu", "eng"}, {"FALSE", "deu+eng"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Card c(k.stored);
        c.model.SetOcrLanguageItems(k.installed);
        c.model.ReadSaveAs();
        EXPECT_EQ(c.model.Ocr(), k.on);
        EXPECT_EQ(c.model.OcrLanguages(), k.ticked);
        c.model.WriteSaveAs({});
        const TParamsList& list = c.wv.paramsINI();
        EXPECT_EQ((QStringList{list.Values("SaveOcrPDF"), list.Values("SaveOcrLanguages")}), k.written);
    }
}

// The method is adaptive only when the trimmed value equals "adaptive" ignoring case. Any other
// value, including one merely starting with it, writes THRESHOLD.
TEST(SaveCardModel, BlackWhiteMethodKeyIsThresholdUnlessAdaptive)
{
    const struct {
        QStringList stored;
        bool adaptive;
        const char* written;
    } cases[] = {
        {{}, false, "THRESHOLD"},
        {{"SaveBlackWhiteMethod= adaptive "}, true, "ADAPTIVE"},
        {{"SaveBlackWhiteMethod=ADAPTIVELY"}, false, "THRESHOLD"},
    };
    for (const auto& k : cases) {
        Card c(k.stored);
        c.model.ReadSaveAs();
        EXPECT_EQ(c.model.AdaptiveBW(), k.adaptive) << k.stored.join(' ').toStdString();
        c.model.WriteSaveAs({});
        EXPECT_EQ(c.wv.paramsINI().Values("SaveBlackWhiteMethod"), k.written);
    }
    // A choice made on the card is written and read back.
    Card first;
    first.model.ReadSaveAs();
    const int previews = first.previews;
    // Ticking adaptive asks for a new preview and is written so a later run reads it back.
    first.model.cbSaveAdaptiveBWClick(true);
    EXPECT_GT(first.previews, previews) << "the page view shows the page as it will be saved";
    first.model.WriteSaveAs({});
    Card second(first.wv.paramsINI().Lines());
    second.model.ReadSaveAs();
    EXPECT_TRUE(second.model.AdaptiveBW());
}

// Keys are found without regard to case. Writing replaces the existing line at its position, using
// the canonical key spelling and the upper-case format.
TEST(SaveCardModel, KeysMatchWithoutRegardToCase)
{
    Card c({"savefileext=png", "SAVECOLORPAPERPNG=2"});
    c.model.ReadSaveAs();
    EXPECT_EQ(*c.model.Format(), TSaveFormat::PNG);
    EXPECT_EQ(c.model.ColorIndex(), 2);
    c.model.WriteSaveAs({});
    EXPECT_EQ(c.wv.paramsINI().Lines().at(0), "SaveFileEXT=PNG") << "replaced in place";
}
