// Icons loaded from a module's resources and the OLE pictures made of them,
// with the fixture module's icon.

#include <olectl.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "fixture_module.h"

namespace {

class IconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(ZELWIN_FIXTURE_PATH);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  HICON Load(WORD id, int side) {
    return static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(id), IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
  }

  HMODULE module_ = nullptr;
};

// A picture's property read through automation, as a 32-bit value.
LONG PictureValue(IDispatch* picture, DISPID id) {
  DISPPARAMS none{};
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(picture->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(VariantChangeType(&result, &result, 0, VT_I4), S_OK);
  const LONG value = result.lVal;
  VariantClear(&result);
  return value;
}

IPictureDisp* MakePicture(HICON icon, BOOL own) {
  PICTDESC description{};
  description.cbSizeofstruct = sizeof description;
  description.picType = PICTYPE_ICON;
  description.icon.hicon = icon;
  IPictureDisp* picture = nullptr;
  EXPECT_EQ(OleCreatePictureIndirect(&description, IID_IPictureDisp, own, reinterpret_cast<void**>(&picture)), S_OK);
  return picture;
}

TEST_F(IconTest, LoadsEachSizeOfAnIconAndDestroysItOnce) {
  for (int side : {16, 32}) {
    HICON icon = Load(FIXTURE_ICON_ID, side);
    ASSERT_NE(icon, nullptr) << side;
    EXPECT_TRUE(DestroyIcon(icon)) << side;
  }
  EXPECT_EQ(Load(FIXTURE_ICON_ID + 1, 16), nullptr);
}

// 16 and 32 pixels at 96 dots per inch, in HIMETRIC units.
struct PictureCase {
  int side;
  LONG himetric;
};

class IconPictureTest : public IconTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(IconPictureTest, ShowsTheIconsHandleTypeAndSize) {
  HICON icon = Load(FIXTURE_ICON_ID, GetParam().side);
  ASSERT_NE(icon, nullptr);
  IPictureDisp* picture = MakePicture(icon, FALSE);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(PictureValue(picture, DISPID_PICT_TYPE), PICTYPE_ICON);
  EXPECT_EQ(PictureValue(picture, DISPID_PICT_HANDLE), static_cast<LONG>(reinterpret_cast<LONG_PTR>(icon)));
  EXPECT_EQ(PictureValue(picture, DISPID_PICT_WIDTH), GetParam().himetric);
  EXPECT_EQ(PictureValue(picture, DISPID_PICT_HEIGHT), GetParam().himetric);
  IDispatch* asDispatch = nullptr;
  EXPECT_EQ(picture->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&asDispatch)), S_OK);
  if (asDispatch != nullptr) asDispatch->Release();
  picture->Release();
  // Not owned: the icon outlives the picture.
  EXPECT_TRUE(DestroyIcon(icon));
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconPictureTest, ::testing::Values(PictureCase{16, 423}, PictureCase{32, 847}));

TEST_F(IconTest, APictureThatOwnsItsIconDestroysItWhenReleased) {
  HICON icon = Load(FIXTURE_ICON_ID, 16);
  ASSERT_NE(icon, nullptr);
  IPictureDisp* picture = MakePicture(icon, TRUE);
  ASSERT_NE(picture, nullptr);
  picture->Release();
  EXPECT_FALSE(DestroyIcon(icon));
}

TEST(SystemIconTest, AStaticControlShowsTheSystemsQuestionIcon) {
  const HICON question = LoadIconW(nullptr, IDI_QUESTION);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(LoadIconW(nullptr, IDI_QUESTION), question) << "one shared icon";
  HWND icon = CreateWindowExW(0, L"Static", L"", WS_POPUP | SS_ICON, 0, 0, 32, 32, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(SendMessageW(icon, STM_GETICON, 0, 0), 0);
  SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(question), 0);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0)), question);
  DestroyWindow(icon);
}

TEST(SystemIconTest, EachSystemIconIsSharedAndTellsItselfApartFromTheOthers) {
  const LPCWSTR ids[] = {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK};
  std::vector<HICON> loaded;
  for (const LPCWSTR id : ids) {
    SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(id));
    const HICON icon = LoadIconW(nullptr, id);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, id), icon);
    for (const HICON other : loaded) EXPECT_NE(icon, other);
    loaded.push_back(icon);
  }
}

}  // namespace
