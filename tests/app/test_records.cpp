/*
 * Tests TRectangle's indexed coordinates, TScanInfoList's indices and range checks, StrToBoolean's
 * exact-word rule and ClearFolderImage's choice of files.
 */
#include "TRectangle.h"
#include "TScanInfoList.h"
#include "TVelmaroWorkValue.h"
#include "VelmaroError.h"

#include "TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

TEST(TRectangle, IndexOutsideZeroToThreeReadsMinusOneAndWritesNothing)
{
    TRectangle r(10, 20, 30, 40);
    // Index 0 reads Left, 2 Right and 3 Bottom; any index outside 0..3 reads -1 and SetCoord
    // ignores it.
    EXPECT_EQ(r.GetCoord(-1), -1);
    EXPECT_EQ(r.GetCoord(4), -1);
    r.SetCoord(4, 99);
    r.SetCoord(-1, 99);
    EXPECT_EQ(r, TRectangle(10, 20, 30, 40));

    // A negative coordinate is stored as given, so a -1 from GetCoord alone does not show that the
    // index was out of range.
    r.SetCoord(2, -7);
    EXPECT_EQ(r.Right(), -7);
    EXPECT_EQ(r.GetCoord(0), r.Left());
    EXPECT_EQ(r.GetCoord(3), r.Bottom());
    EXPECT_EQ(TRectangle().GetCoord(1), 0);
}

TEST(TScanInfoList, TagsAreAppendIndicesAndAnOutOfRangeTagThrows)
{
    TScanInfoList list;
    // An empty list throws for index 0 instead of returning a record.
    EXPECT_THROW(list.Items(0), EVelmaroError);
    TScanInfo& first = list.AddNew();
    first.SetRotate(90);
    first.CropPos().SetRight(640);
    auto second = std::make_unique<TScanInfo>();
    second->SetMultiPageFilePath(QStringLiteral("/x/1.bmp"));
    // Add returns the new record's index: AddNew took 0, so this one is 1.
    EXPECT_EQ(list.Add(std::move(second)), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].Rotate(), 90);
    EXPECT_EQ(list[0].CropPos().Right(), 640);
    EXPECT_EQ(list[1].MultiPageFilePath(), QStringLiteral("/x/1.bmp"));
    // Indexing throws EVelmaroError past the end and below zero alike.
    EXPECT_THROW(list[2], EVelmaroError);
    EXPECT_THROW(list[-1], EVelmaroError);
    // A fresh record starts at zero.
    EXPECT_EQ(list[1].Brightness(), 0);
    EXPECT_FALSE(list[1].BrushYES());
    EXPECT_EQ(list[1].CropPos(), TRectangle());
}

TEST(StrToBoolean, OnlyTheWordTrueInAnyLetterCase)
{
    const struct { const char* text; bool expected; } cases[] = {
        {"TRUE", true}, {"true", true}, {"TrUe", true},
        {"TRUE ", false}, {" true", false}, {"", false}, {"1", false},
        {"yes", false}, {"FALSE", false}, {"TRUEX", false}, {"tru", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TVelmaroWorkValue::StrToBoolean(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(ClearFolderImage, DeletesImageFilesOfTheFolderOnly)
{
    TTempFolder tmp;
    for (const char* name : {"a.BMP", "b.tiff", "c.gif", "p.Png", "q.jpeg", "r.JPG", "s.tif", ".hidden.bmp", "notes.txt"})
        WriteBytes(tmp / QString::fromUtf8(name), "x");
    QDir(tmp.Path()).mkpath(QStringLiteral("d"));
    WriteBytes(tmp / QStringLiteral("d/e.png"), "x");
    // A folder with an image extension must survive, as must the subfolder's own image.
    QDir(tmp.Path()).mkpath(QStringLiteral("f.bmp"));  // a folder, not a file

    // The path is given with a trailing slash.
    TVelmaroWorkValue::ClearFolderImage(tmp.Path() + u'/');

    QStringList left = QDir(tmp.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    // bmp, tiff, tif, png, jpeg and jpg go in any letter case, hidden files included; gif, text
    // files and folders stay.
    EXPECT_EQ(left, QStringList({"c.gif", "d", "f.bmp", "notes.txt"}));
    EXPECT_TRUE(QFileInfo::exists(tmp / QStringLiteral("d/e.png")));
}

TEST(ClearFolderImage, BlankPathLeavesTheCurrentFolderAlone)
{
    TTempFolder tmp;
    WriteBytes(tmp / QStringLiteral("a.bmp"), "x");
    const QString saved = QDir::currentPath();
    // Making the temporary folder current shows whether a blank path falls back to "." and deletes
    // its images.
    ASSERT_TRUE(QDir::setCurrent(tmp.Path()));
    TVelmaroWorkValue::ClearFolderImage(QString());
    TVelmaroWorkValue::ClearFolderImage(QStringLiteral("   "));
    // The current folder is restored before the check, since tmp removes this folder when it goes
    // out of scope.
    QDir::setCurrent(saved);
    EXPECT_TRUE(QFileInfo::exists(tmp / QStringLiteral("a.bmp")));
}
