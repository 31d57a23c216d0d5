// The GUIDs of the theme's images, the names of their files in the firmware volume. The layout tables name them in
// their image slots, and the theme's build gives each file its name from here: an image is renamed here, and only
// here. Where the two layouts need different sizes of an image, each has its own file.
#pragma once

#include <array>

#include "uefi/Types.h"

// The QR code beside the help text, which leads to the board's support page; one size serves both layouts.
inline constexpr Guid ThemeQrCode = "94BE4A0E-1292-44F6-9D0C-85F64E6D0FED"_guid;

// The update dialog's background picture; one size serves both layouts.
inline constexpr Guid UpdateDialogPicture = "DE63BC3C-4BCE-47BA-A8D0-0755FD9C2633"_guid;
// The boot picker's images, one size for every screen: its background in the top-left corner, the frame around the
// focused device, the devices' icons by device kind, and the arrows with their pressed forms.
inline constexpr Guid PickerBackground = "968CA832-F64E-4B30-AC17-29936404CFFA"_guid;
inline constexpr Guid PickerFocusFrame = "9A55CF27-8B7B-4F3A-9C3A-4A90C70A2C29"_guid;
inline constexpr std::array<Guid, 4> PickerIcons = {
    "55206EFC-1338-4F0C-B3EA-9F49655C39B9"_guid,
    "3BC9E670-64E0-479A-A1FD-1AD3D32EA42E"_guid,
    "212AB3C3-1C34-4042-83CA-0D16E8992242"_guid,
    "8B6AE4EE-8E0C-4DEA-AD70-97D305F8C93A"_guid,
};
inline constexpr Guid PickerLeftArrow = "0377CCC8-E5E5-4E7E-A7ED-C2D4BFE20E49"_guid;
inline constexpr Guid PickerLeftArrowPressed = "4084F173-EE65-4E06-B276-F7EBAF2AD02A"_guid;
inline constexpr Guid PickerRightArrow = "C3F33D7F-BA2C-4AF2-94EE-DF488E7C38CC"_guid;
inline constexpr Guid PickerRightArrowPressed = "81A7C161-AB74-481F-A251-83BD41C15C00"_guid;

// The board picture of the system browser.
inline constexpr Guid BrowserBoard = "325F55E5-F7CC-4FC8-AECF-666C6F20363D"_guid;
// The browser's enlarged regions: the rear panel, the front panel's audio, and the two front USB headers.
inline constexpr Guid BrowserRearPanel = "2FCCE0EA-7E35-491B-9811-CFCF105AB0E1"_guid;
inline constexpr Guid BrowserFrontPanel = "733AEE17-C5F3-4949-834E-7A38A36D7DA0"_guid;
inline constexpr Guid BrowserFrontUsb3 = "6D09AB36-7CA7-47EE-84FC-E231E6363D35"_guid;
inline constexpr Guid BrowserFrontUsb = "CE5E4517-F9E8-4303-AC82-652EA10B1689"_guid;
// What the browser lays over a connector whose device is there, one for each size of connector.
inline constexpr Guid BrowserCpuGlow = "6085F555-4A92-4BD1-A7E5-F9476E3AA1B0"_guid;
inline constexpr Guid BrowserDimmGlow = "BA1A007D-3EA7-42E4-A095-AD1CD69122B8"_guid;
inline constexpr Guid BrowserLineInGlow = "5B35A2AE-1A12-45EF-9FAB-744A878F88D9"_guid;
inline constexpr Guid BrowserLineOutGlow = "9A6734A1-E670-41C8-86CD-CB48A88C99E4"_guid;
inline constexpr Guid BrowserMicGlow = "C96B04E1-8FEC-4443-87B0-A6AA5E4A83E9"_guid;
inline constexpr Guid BrowserFrontMicGlow = "C4914C0B-074B-45EB-8993-3E05F06C9BF7"_guid;
inline constexpr Guid BrowserHeadphoneGlow = "D5B3CA4B-350E-41D9-B686-84380372C13E"_guid;
inline constexpr Guid BrowserKeyboardGlow = "EBC516A0-F3FD-49B9-9175-5009A86C9198"_guid;
inline constexpr Guid BrowserMouseGlow = "B61F311B-C7B3-49B2-ABF3-3FC3FB871625"_guid;
inline constexpr Guid BrowserKeyboardMouseGlow = "6D0F167D-DA81-4CA0-BAB6-C6FF40E4B148"_guid;
inline constexpr Guid BrowserUsb2Glow = "BC2AA523-A9FE-4BDB-8AF5-12030D2020B7"_guid;
inline constexpr Guid BrowserUsb3Glow = "0B7A80EC-592C-4A76-873E-33EE85D1CE41"_guid;
inline constexpr Guid BrowserFrontUsb3Glow = "11399EED-37A0-4CDF-BDC2-F7D469EBAB03"_guid;
inline constexpr Guid BrowserFrontUsbGlow = "87368394-0702-4D95-A2D9-8E9F3D91A294"_guid;
inline constexpr Guid BrowserLanGlow = "500F8DE4-DEB4-40B8-9DF9-247A9BE4ADE8"_guid;
inline constexpr Guid BrowserSataGlow = "582E981D-B7A5-4737-B024-8EBE8640141D"_guid;
inline constexpr Guid BrowserPcieGlow = "0E6010A8-31BE-428E-84E1-4858A3909E04"_guid;
inline constexpr Guid BrowserPcieCardGlow = "5BBBEA5F-BEF4-4B01-816C-F3798B81296C"_guid;
inline constexpr Guid BrowserM2Glow = "36A9CC13-D100-4B77-BB06-C4BDA5A40BF3"_guid;

// The 1920-wide layout.
namespace Theme1920 {
// The full-screen background.
inline constexpr Guid Background = "EB655374-0956-4E3F-A893-DD6657859EA9"_guid;
// The panel behind the help text.
inline constexpr Guid HelpPanel = "D9E2AEA3-852F-4F99-A568-CD80F128820B"_guid;
// The clock.
inline constexpr Guid ClockButton = "31A4506E-B1FD-447D-9CC2-ACE41423115B"_guid;
inline constexpr Guid ClockButtonFocused = "5FF172AF-ACBB-45DF-A5C3-7521B52B0426"_guid;
// The date and time dialog's clock face.
inline constexpr Guid ClockFace = "471ACB47-F98C-49B8-BE22-4591EA6105F9"_guid;
// The language selector.
inline constexpr Guid LanguageButton = "3C58C64D-05EB-43E2-BF1B-F7EA55275427"_guid;
inline constexpr Guid LanguageButtonFocused = "9BBB630A-DAD3-48E9-8DE9-78D0BBA12FE8"_guid;
// The value of an option question.
inline constexpr Guid ValueButton = "9D61D7F0-32F1-4874-84B5-EFBDE1BED55D"_guid;
inline constexpr Guid ValueButtonFocused = "F42D37C2-4D05-46B9-AEC5-0192C1CEC66E"_guid;
// A text entry field.
inline constexpr Guid EditField = "8FB98663-F4CE-4486-8EC4-C0DD1E57F992"_guid;
// The page header's back button.
inline constexpr Guid BackButton = "96F1D8B1-20E4-42A9-A154-42E9D4E58F0A"_guid;
inline constexpr Guid BackButtonFocused = "ADB8F4B4-AABE-4AB3-83F5-48809425186B"_guid;
// The buttons of dialogs and message boxes.
inline constexpr Guid DialogButton = "D2C7F443-EDA8-44D2-B282-8DE80E953332"_guid;
inline constexpr Guid DialogButtonFocused = "B43C9007-9417-4643-ACFC-AECB5DF4A410"_guid;
inline constexpr Guid DialogButtonSelected = "87627E13-A714-4438-B48D-6614AA9861A2"_guid;
// The boot menu's buttons at the layout's button height, stretched to their label's width.
inline constexpr Guid BootMenuButton = "C9DBB576-979F-4ADE-AC87-903075B788C3"_guid;
inline constexpr Guid BootMenuButtonFocused = "D8FE611E-A842-48A8-AA04-D658D6D231CF"_guid;
// The icons of submenu rows: plain, tagged with an icon of their own that is missing, and exit.
inline constexpr Guid PlainSubmenuIcon = "6370FDC0-90E0-468A-A91F-1606B9F902C5"_guid;
inline constexpr Guid TaggedSubmenuIcon = "A4916D63-0D99-4F16-90E2-7D997C509939"_guid;
inline constexpr Guid ExitSubmenuIcon = "F4E3A4B5-69C1-45D6-9EEE-846EDABF5ABC"_guid;
// A window's close button.
inline constexpr Guid CloseButton = "6270F74A-8439-4D18-909B-819422BA786D"_guid;
inline constexpr Guid CloseButtonFocused = "2F454816-F6B3-4BF4-81B4-37C83CF60486"_guid;
// The mark before a question's prompt.
inline constexpr Guid RowIcon = "74664043-7801-4609-A889-4D89F0679F92"_guid;
// The strip along the bottom of the screen.
inline constexpr Guid BottomStrip = "2CB18CF3-267F-4909-ACE6-E72E673EB140"_guid;
// The label tag of the board maker's skinned buttons: left cap, the tile between the caps, right cap.
inline constexpr Guid TagLeftCap = "A1BF576A-5950-47FE-B4B8-D6D03794E4A6"_guid;
inline constexpr Guid TagMiddle = "4CDC51F5-6DFF-472F-B418-30268F335608"_guid;
inline constexpr Guid TagRightCap = "579A8D0F-B8A5-4F11-B281-E079C5DE33DA"_guid;
// The file dialog: the disk bar's glyphs and the icons of its volumes and rows.
inline constexpr Guid DiskBarRightGlyph = "1B1E8725-927F-48E5-9103-2FFC55512407"_guid;
inline constexpr Guid DiskBarRightGlyphFocused = "32656F3A-64D7-4258-AA15-850796C6B298"_guid;
inline constexpr Guid DiskBarLeftGlyph = "F479CAD6-9C45-4E62-8C19-C3FF792DF056"_guid;
inline constexpr Guid DiskBarLeftGlyphFocused = "CDC1F44D-8595-4BA7-A9FF-9CF4558845C3"_guid;
inline constexpr Guid DriveIcon = "76E71416-E1ED-47AD-B84A-542C8CFB1D2C"_guid;
inline constexpr Guid ParentFolderIcon = "60C485D8-F768-48CE-A95C-E1BF7F88BB04"_guid;
inline constexpr Guid FileIcon = "B2021A0F-B870-48C5-BE66-35AF0A189AE3"_guid;
inline constexpr Guid FolderIcon = "B836DAFB-04DC-462D-8597-7CFFBB2AD0B1"_guid;
inline constexpr Guid UsbDriveIcon = "0AB2DC9E-9E7F-48C8-A375-BDEF818F2090"_guid;
// The two images drawn onto the background: the logo and its caption.
inline constexpr Guid FirstOverlay = "1E6D781A-4220-492A-A71B-8354FA0E0587"_guid;
inline constexpr Guid SecondOverlay = "C7A1B2D1-B9A3-4EE8-AE60-99F9F12A793B"_guid;
// The help icons that a submenu's help text names by its tag, in the order of the page header's tag table.
inline constexpr std::array<Guid, 17> HelpIcons = {
    "72AC8FE2-57C7-42AF-B3A0-D140D7A8263F"_guid, "86BB2D54-7576-491B-AFDC-686AD59D93B8"_guid,
    "58949296-B62D-4879-B755-A4F359E530C2"_guid, "2A48BA5E-0FF6-4B26-80D2-CE5AFB251476"_guid,
    "4CABCD67-32EC-4B5D-806A-634019F6F7B2"_guid, "340A9DB3-43A3-4F60-A844-24F9F6DD4F0E"_guid,
    "E0E0A5EE-66A7-4B7F-9DCD-ABB9997FAF5E"_guid, "0B230F7E-8AFF-4364-8CB7-2C8577C6B964"_guid,
    "A024EC7B-73A3-47F3-AFB0-A920414A4F87"_guid, "D21FEC01-4679-4D4A-9F28-B536054F04F9"_guid,
    "27721232-DF95-4DB5-AEA1-2D1DD5E21FF6"_guid, "A025964B-8D7A-4B08-AB24-C77A08D71F51"_guid,
    "A6D4521F-64B6-4D41-97B6-5AF5F37CEFC9"_guid, "74044C3C-2B4C-4D80-9F25-0ADC1C877568"_guid,
    "DF4C3ED0-F800-4283-BA7B-F8CE6375B386"_guid, "065D3455-A54E-4360-B59F-CDF58FF70FA2"_guid,
    "03DB3F31-98AE-477E-BBEB-A390DE5FFEF6"_guid,
};
// The tabs of the tab bar, in two rows of eight: each with its normal and its selected image.
inline constexpr std::array<Guid, 8> FirstRowTabs = {
    "E2FBCF83-E0F1-4900-BE02-818D9F53C83F"_guid, "98A9F3E4-270F-4C86-AC4D-D5FBF3AD53E5"_guid,
    "E16CC9AC-3216-4E1B-A0FC-8B116856104E"_guid, "12CECF8A-8BF1-4AA3-9C4F-15ED9D228705"_guid,
    "00910FBC-7814-44A8-9796-31CEBDD4CC20"_guid, "F01DB83E-50DE-43C8-B51B-A73CA1886847"_guid,
    "3B9F3E2E-278F-4046-AF1A-3F26AAC1AAC7"_guid, "0D8007E0-0F8F-4C78-BEE0-41BB8A3BA8CD"_guid,
};
inline constexpr std::array<Guid, 8> FirstRowTabsSelected = {
    "9FE77DF9-7FC2-4504-A370-C5F067AA06D1"_guid, "6F4FC91E-7D7D-43AC-ABEC-B95FB24BEDEB"_guid,
    "4B9619F4-3845-49E0-BA60-62E472D37EDC"_guid, "49B8076E-133A-48C0-80DF-200A0FF4315E"_guid,
    "4F62AD7E-EABE-4C86-9025-0BE7EC749D8D"_guid, "52C63D6F-0DD5-432B-B0C3-BCFEEC64A35C"_guid,
    "C7EE8EDA-5564-4475-B32C-1BBFA0A05D0B"_guid, "531096D8-EAB2-4E43-84ED-DDA0A4B94FB1"_guid,
};
inline constexpr std::array<Guid, 8> SecondRowTabs = {
    "BADACE7E-9356-4288-BE52-4538C159884D"_guid, "9A0DFDE1-F6FD-4D08-A5E6-A8323E689DD5"_guid,
    "A6934A66-1107-4145-B5AC-110D83B8F75A"_guid, "CBC52B42-0D98-4233-ABFD-E44019A5116B"_guid,
    "5AC59168-82FC-4503-B60F-9D6CF03CF518"_guid, "CCD4AFC9-982F-497E-A695-8DB0DFF71C75"_guid,
    "05497362-A587-45CA-974D-BAC77CF3609C"_guid, "605299B6-78A0-458F-B7B8-42C8FB30A8BF"_guid,
};
inline constexpr std::array<Guid, 8> SecondRowTabsSelected = {
    "7A542274-C9AE-42C2-9FC4-E3908B168112"_guid, "1C9EA243-629C-4A72-B9C6-29ACDF082D8B"_guid,
    "62A107F2-E669-4199-8EDC-10ACA5943264"_guid, "7AA53CFB-D632-4253-A543-7DAA0F8429BA"_guid,
    "337C4F82-7FCA-4116-BBBE-F1D1443FDC0D"_guid, "E947D6A9-E481-4726-9435-E48A51E757FA"_guid,
    "0DAAA479-DCDC-4D85-A41F-EDA0F693F0F4"_guid, "1071B2A8-E8E4-4357-AFAE-560D853EED21"_guid,
};
// The scroll bar: its arrows, and the tiles of its track and thumb with the highlighted thumb's caps.
inline constexpr Guid ScrollUp = "44C0331C-8B0A-4F91-90A4-8BE9F461831E"_guid;
inline constexpr Guid ScrollUpFocused = "C65AE143-7675-4D7D-A818-7A218FC2E2F6"_guid;
inline constexpr Guid ScrollDown = "C195B85D-272D-4F12-B5AB-40A3591650EA"_guid;
inline constexpr Guid ScrollDownFocused = "90CB2542-1B27-4FDA-970E-63E2A5F6117C"_guid;
inline constexpr Guid ScrollTrack = "1D722192-33EC-4182-8672-3E288CFEA2A0"_guid;
inline constexpr Guid ScrollThumb = "B9DE12AC-FF61-4ABC-B0D9-73F833F12E09"_guid;
inline constexpr Guid ScrollThumbFocused = "67E6BBF3-46C9-4899-A841-DA3A6E3A241B"_guid;
inline constexpr Guid ScrollThumbTopCap = "303EB156-AB0C-448D-A9C2-B7EDDE46F830"_guid;
inline constexpr Guid ScrollThumbBottomCap = "D5D61788-1DE3-4E50-AD8B-ECA25217696E"_guid;
// The favourites' button beside the control frame of the advanced screens, and the toggle on its left end.
inline constexpr Guid MyFavoriteButton = "6786E853-E416-45D1-923B-C08364049CB8"_guid;
inline constexpr Guid MyFavoriteButtonFocused = "08BCA761-A61B-4351-ABC3-2A4F52314582"_guid;
inline constexpr Guid MyFavoriteButtonPressed = "4B413A55-CEEA-48A8-8D2B-1D3FB4ECF6F6"_guid;
inline constexpr Guid FavoriteToggleOff = "60356837-9242-46F4-B5A4-E88D9D725193"_guid;
inline constexpr Guid FavoriteToggleOn = "EE6D58E0-6E0E-42FD-BAC7-5390B0D19868"_guid;
// The easy boot priority list: the arrows of its lists, the icons of the kinds of boot option on a normal item, on
// the highlighted one and large in the corner, the grip of a draggable item, the back button, and the five pieces of
// the floating item's shadow.
inline constexpr std::array<Guid, 4> BootListArrows = {
    "14F4E03F-C193-4FE7-8221-CE70361057F9"_guid, "690C072A-1CA0-479C-BDE1-D7B1D038780A"_guid,
    "B4B76E7E-24F0-4E7E-8D39-6235CB8AC6F3"_guid, "88689E41-A948-428A-8BB3-64F234043FD9"_guid};
inline constexpr std::array<Guid, 10> BootKindIcons = {
    "F2CE6F62-5B25-4F53-A473-6102EB1B1627"_guid, "757A2A20-655A-4502-B3C2-682A8A1EE313"_guid,
    "86ED1351-5DC3-4E66-B677-19A50F659D4D"_guid, "4FA8DF1F-A748-40DE-A2BA-7EDA05CC9210"_guid,
    "DF9F660A-D628-4474-BDBC-564D23AFB5F7"_guid, "1EE48591-6763-4438-B4DD-FD4DA183EBD9"_guid,
    "2140D218-7B99-4DB3-AC8D-0414C2EC8BFE"_guid, "0E116626-465B-4BD2-A83D-7544291E4B24"_guid,
    "2A9CB3F3-E9D5-4B7F-B1FA-23D309ADB3E3"_guid, "1A021303-7605-4A1E-A6A0-43977669686E"_guid};
inline constexpr std::array<Guid, 10> BootKindIconsFocused = {
    "F8EDD0C1-F636-446F-B836-EA3D82BA0C74"_guid, "B7171935-E022-42FD-AC11-1408C3C68B5B"_guid,
    "821B737C-1ADF-499E-84DC-1C10A3B4A1AC"_guid, "3CE386C4-2814-41C7-BF18-A3161C3CFE40"_guid,
    "11DB2436-D4BA-40E9-BF68-58AC08B562B5"_guid, "88F4BF3B-450E-420A-A064-15D9F77BE526"_guid,
    "5B5ABDE6-403D-4492-BED5-255CF34CC073"_guid, "0275C62C-CD50-47F6-A8C1-FB343FCB895D"_guid,
    "A062ED73-BAF0-491F-99C6-6C55006C0E65"_guid, "55B102CB-27E1-4311-8A91-FFB308D3AA41"_guid};
inline constexpr std::array<Guid, 10> BootKindLargeIcons = {
    "1F32883F-BEB6-45D3-858E-BE60FBB1EA17"_guid, "2DA345EB-7DF2-432F-ABF1-68100278A7C2"_guid,
    "C8267912-A015-4B98-9355-2D90332A7A4D"_guid, "4E545EDF-40D2-4300-949C-F2A8C340252B"_guid,
    "24B24A2F-AF63-4C1E-B493-ADF89D6B9F8D"_guid, "0A2D88E2-5518-4D10-82B2-EA0EF5157B1B"_guid,
    "1312DB50-3DB5-42C1-8C58-1B983FA20430"_guid, "C28889D0-137E-4DE9-AFAC-20B0BB62F50B"_guid,
    "87CD97F8-6C5A-4266-A8DC-AB6E0AC83F5B"_guid, "9875A9F9-A37F-4DA1-91AE-498F80300178"_guid};
inline constexpr Guid BootListGrip = "8D1AD092-8FF6-4CC5-A922-A5F95CD1B458"_guid;
inline constexpr Guid BootListGripFocused = "FC6784DB-8844-4F07-9060-CF7F2E90CACB"_guid;
inline constexpr Guid BootListBack = "5C018579-81BD-4990-95C2-4F5BC8ED3BCB"_guid;
inline constexpr Guid BootListBackFocused = "ADD6C2AD-F3C1-4A8C-A62B-33C7E587DEAE"_guid;
inline constexpr std::array<Guid, 5> BootListShadow = {
    "CC6EC389-FB59-4615-9CE6-5EF01FE9412A"_guid, "7DC739BA-7D53-4AC5-A7C8-E94FB1BD799C"_guid,
    "50F51B4D-0C12-4CB4-8771-9C7ECF643C3B"_guid, "5CAF78DB-48CE-4EC1-AFC9-3D073A2EF911"_guid,
    "F21ACA4A-7007-4369-8F19-405542654069"_guid};
// The icons of the easy tiles' titles: boot priority, CPU EZ OC, storage, fans, tools.
inline constexpr Guid BootPriorityIcon = "06724E01-CA90-4724-8FB8-E8F00D3F20AD"_guid;
inline constexpr Guid EasyCpuOcIcon = "93A4457C-861C-432D-8294-CCCD4B070115"_guid;
inline constexpr Guid EasyStorageIcon = "E4B17274-7FEF-4743-A586-878824C5BC33"_guid;
inline constexpr Guid EasyFanIcon = "04522C63-5490-438B-AD02-F076248DC401"_guid;
inline constexpr Guid EasyToolsIcon = "640BA3CB-0272-4326-96B5-AE2E130DFCB5"_guid;
// The CPU EZ OC tile's switch, on and off, plain and lit.
inline constexpr Guid EasyCpuOcOn = "A06FD4C9-CCDC-4A3D-A706-91C5E213DDE2"_guid;
inline constexpr Guid EasyCpuOcOnFocused = "DEE6A056-C44D-4BE2-B661-1664370995D7"_guid;
inline constexpr Guid EasyCpuOcOff = "A018F6CE-DF2F-41D7-81A4-DD9150B716DD"_guid;
inline constexpr Guid EasyCpuOcOffFocused = "E32393AC-8AEB-47A5-B24C-53D268CB296E"_guid;
// The fan tile's mode button: the gauge and its fill, and the icon of each mode, plain and lit.
inline constexpr Guid EasyFanGauge = "A8577A1D-D558-4BFA-8D3C-CD52A90B1952"_guid;
inline constexpr Guid EasyFanGaugeFill = "560C3297-1157-4EB9-9B3E-9E9C07D95E4F"_guid;
inline constexpr Guid EasyFanSilent = "4BB47BA4-F2CE-4E40-8EAE-5211207F3A98"_guid;
inline constexpr Guid EasyFanSilentFocused = "05CB4BBA-37BC-4461-AF43-B47329F7C60B"_guid;
inline constexpr Guid EasyFanStandard = "562D62C7-BED0-45AA-BAAD-92579D8661D6"_guid;
inline constexpr Guid EasyFanStandardFocused = "05138E19-DCBE-4F3B-B9E5-0BA4E1F7AECF"_guid;
inline constexpr Guid EasyFanPerformance = "18CFB3A0-71E7-46AB-A1D6-814C506AFDB9"_guid;
inline constexpr Guid EasyFanPerformanceFocused = "E9679CBE-F245-4EE8-A734-088BD3946833"_guid;
inline constexpr Guid EasyFanFullSpeed = "F0B396EF-6591-4218-8BA1-C775BC35F368"_guid;
inline constexpr Guid EasyFanFullSpeedFocused = "51EE4D37-E069-4CA9-BE63-588B83316D4C"_guid;
// The icon buttons along the easy page's top: F1, F9, F10 and F7.
inline constexpr Guid EasyHelpButton = "01025BA8-A938-4253-99A9-9D7A21CDB154"_guid;
inline constexpr Guid EasyHelpButtonFocused = "D1BF638A-7F17-4168-8DB3-0C17E951E722"_guid;
inline constexpr Guid EasyLoadDefaultButton = "321191FB-58CB-47DE-A77D-7A0B7C752C5C"_guid;
inline constexpr Guid EasyLoadDefaultButtonFocused = "60685F3C-4A8B-491C-A4F7-8AE19B1BEAFE"_guid;
inline constexpr Guid EasySaveExitButton = "1A7A5170-1E87-44F4-9B42-985EA06E9C3E"_guid;
inline constexpr Guid EasySaveExitButtonFocused = "34E99D04-A943-4AC1-82FF-34324E13C61F"_guid;
inline constexpr Guid EasyDiscardButton = "FBC3E19F-A601-49D5-B52F-23BFE8200C0D"_guid;
inline constexpr Guid EasyDiscardButtonFocused = "D3DBFCFC-6C6B-4A47-AF28-2EB1723CD18E"_guid;
// The tools of the tools panel and grid.
inline constexpr Guid ToolDovraFlash = "E89CC91A-7E6F-4F56-B933-22D42F96E160"_guid;
inline constexpr Guid ToolDovraFlashFocused = "5F58DA07-12CE-444B-AB14-3DA631DDC031"_guid;
inline constexpr Guid ToolSkelvFlash = "C0192235-32BF-4506-B5A6-EE44C0D36B24"_guid;
inline constexpr Guid ToolSkelvFlashFocused = "68BAFF69-7331-45CC-A599-9D06BEA4543B"_guid;
inline constexpr Guid ToolSystemBrowser = "A9BA625E-F89C-494D-92D4-D63597F0F896"_guid;
inline constexpr Guid ToolSystemBrowserFocused = "B6366C50-671B-4B31-A680-D2663D7D831D"_guid;
inline constexpr Guid ToolFanTuning = "54950722-73E1-4EF0-A7ED-586EF0AD2972"_guid;
inline constexpr Guid ToolFanTuningFocused = "DF4A0BC8-196A-4995-B99F-E826EB2C7253"_guid;
}  // namespace Theme1920

// The 1024 x 768 layout, which serves every other size.
namespace Theme1024 {
// The full-screen background.
inline constexpr Guid Background = "E1B38EE3-7211-4B0F-A9D8-79CF6369FE31"_guid;
// The panel behind the help text.
inline constexpr Guid HelpPanel = "3512BFB7-3AE3-4161-909C-B987F44F4765"_guid;
// The clock.
inline constexpr Guid ClockButton = "098CA0FE-A513-4346-A30D-9F789158909D"_guid;
inline constexpr Guid ClockButtonFocused = "4446D619-8062-47C7-BFEE-492B509F2ABC"_guid;
// The date and time dialog's clock face.
inline constexpr Guid ClockFace = "FAEF7585-0F29-4EB0-86D1-E27B68E3B75E"_guid;
// The language selector.
inline constexpr Guid LanguageButton = "836B7A0F-52BB-4F35-BEB1-5B3E71795797"_guid;
inline constexpr Guid LanguageButtonFocused = "1EBB8AAE-98F4-46D2-9F04-0F16993F9DE3"_guid;
// The value of an option question.
inline constexpr Guid ValueButton = "E20459EE-4D44-4ADF-9BD6-AF2EED8B8556"_guid;
inline constexpr Guid ValueButtonFocused = "E6CCC077-6C1E-4E04-8D71-49F10B7774E6"_guid;
// A text entry field.
inline constexpr Guid EditField = "79F7ADBA-1E92-4C45-9599-37E8117AA5FC"_guid;
// The page header's back button.
inline constexpr Guid BackButton = "92807399-22B0-443B-9E81-E9ACD273DF80"_guid;
inline constexpr Guid BackButtonFocused = "F5A9D9AA-8E04-46AC-B8D3-5D9935151542"_guid;
// The buttons of dialogs and message boxes.
inline constexpr Guid DialogButton = "0AFDAFA6-681C-47A6-B089-7B6B38A929A1"_guid;
inline constexpr Guid DialogButtonFocused = "7BB9C6CE-9DAE-491B-B361-7BEBBE70E4A2"_guid;
inline constexpr Guid DialogButtonSelected = "76A58249-3023-4FB8-842A-3CD4657BDA1D"_guid;
// The boot menu's buttons at the layout's button height, stretched to their label's width.
inline constexpr Guid BootMenuButton = "D09019A1-C1C7-46EB-B148-96F5F8107B36"_guid;
inline constexpr Guid BootMenuButtonFocused = "80D63B9C-7327-40CF-8687-D664AE939D5F"_guid;
// The icons of submenu rows: plain, tagged with an icon of their own that is missing, and exit.
inline constexpr Guid PlainSubmenuIcon = "07AD4412-FFB3-41E0-9171-3119AC8C5DDD"_guid;
inline constexpr Guid TaggedSubmenuIcon = "FC047974-8A00-469D-AF91-FFE630CD3B8D"_guid;
inline constexpr Guid ExitSubmenuIcon = "59037A2F-0C02-4761-B4FD-5052A84CD928"_guid;
// A window's close button.
inline constexpr Guid CloseButton = "3EFBC726-008A-42B3-B02A-A3CBE36A6C68"_guid;
inline constexpr Guid CloseButtonFocused = "E331022F-4FFA-4C24-9477-69F5E4694251"_guid;
// The mark before a question's prompt.
inline constexpr Guid RowIcon = "23AB1377-3879-46D2-957F-6CEEF3BAA48B"_guid;
// The strip along the bottom of the screen.
inline constexpr Guid BottomStrip = "9398219C-71C1-4F00-9A3C-8960B83A20AA"_guid;
// The label tag of the board maker's skinned buttons: left cap, the tile between the caps, right cap.
inline constexpr Guid TagLeftCap = "298E5608-5AE7-4D37-ADC8-BAAF3D39987C"_guid;
inline constexpr Guid TagMiddle = "34C10E85-A815-4F64-B52C-AD5415ADFBEE"_guid;
inline constexpr Guid TagRightCap = "6377D6DF-B9BF-4DD4-BFB5-F934A7A47D4E"_guid;
// The file dialog: the disk bar's glyphs and the icons of its volumes and rows.
inline constexpr Guid DiskBarRightGlyph = "944130C6-8564-48B0-B0F7-7C0E3011E17A"_guid;
inline constexpr Guid DiskBarRightGlyphFocused = "285D8EE0-964D-4FB3-8E63-009FF3E9C546"_guid;
inline constexpr Guid DiskBarLeftGlyph = "D5AC2D09-8308-4A5F-9411-A6BCFFAA1377"_guid;
inline constexpr Guid DiskBarLeftGlyphFocused = "202C5E59-00F6-49F1-8223-484F9889F1BE"_guid;
inline constexpr Guid DriveIcon = "1E58F36C-8F88-4704-B7C0-C97A009802DC"_guid;
inline constexpr Guid ParentFolderIcon = "2AFDD1E4-DBEC-4193-B83A-ED8B15D7671E"_guid;
inline constexpr Guid FileIcon = "AC49CC38-C0B1-4A39-BF15-DA9A21A0660A"_guid;
inline constexpr Guid FolderIcon = "262D9B15-7A37-486E-B9FE-714600C2D647"_guid;
inline constexpr Guid UsbDriveIcon = "04D4DD6D-B58C-4CF2-8517-3406F9D914A4"_guid;
// The two images drawn onto the background: the logo and its caption.
inline constexpr Guid FirstOverlay = "AC61BE41-5865-401F-8A0D-259D76384A69"_guid;
inline constexpr Guid SecondOverlay = "B819379C-5143-4BAB-9498-B496D307E1C6"_guid;
// The help icons that a submenu's help text names by its tag, in the order of the page header's tag table.
inline constexpr std::array<Guid, 17> HelpIcons = {
    "3280095A-23D4-4B49-87CE-0D52D1A16479"_guid, "FF0BEC30-D05D-4558-8818-0068C74A94B7"_guid,
    "87F8E4D2-78B7-4FF7-9D05-B065C47340CB"_guid, "2A1DB80D-1607-40C8-91FD-66ADDE359806"_guid,
    "AD5EB182-D85D-4E7B-8B0E-3DD69059316F"_guid, "7C5F9951-85A8-4605-87FF-A5E91255E35E"_guid,
    "DB5D23AA-D512-40FB-A034-0354F0E19AFA"_guid, "9B359F6A-FD36-446F-9D9A-96744C0C1A27"_guid,
    "DD435FD7-C708-4947-A3C2-E1ECB8F7E9E2"_guid, "C995E51F-839B-483A-ABF3-6D373B4A2DE5"_guid,
    "26B4A470-8FC9-4DFE-A196-E3F79CE3C508"_guid, "BD49F0EA-5B72-463F-9091-1E42C6D2CCD0"_guid,
    "BA64DC69-7934-45AF-ABD1-86133FBAFAF1"_guid, "D269368C-484F-46EF-8BF2-39C2367D6D6C"_guid,
    "58373882-8A44-4267-A4B8-B8745A81A96C"_guid, "A522A798-E89F-42D5-ABBC-BE49E9C20332"_guid,
    "24CD9ED0-E1F8-4AFB-BAF2-F9AAA12A1D88"_guid,
};
// The tabs of the tab bar, in two rows of eight: each with its normal and its selected image.
inline constexpr std::array<Guid, 8> FirstRowTabs = {
    "3C75D155-A6DC-45EB-82C5-6B6EC2589EDD"_guid, "8E8DC455-A51B-4AE6-8734-432E0BDC29E4"_guid,
    "C2768B0B-7700-48D6-A6B5-60E81E4B24A4"_guid, "130F151B-D082-451D-9DCF-83F510F556FF"_guid,
    "956CDBA0-6ADA-4AD1-851A-5E7BFBC9B400"_guid, "4464E228-9FB6-4EA9-B110-3FD1A4321959"_guid,
    "F91EC097-CED3-451D-87C1-23C55D674DCC"_guid, "77B5391B-B812-4A6D-B106-39802147D5A7"_guid,
};
inline constexpr std::array<Guid, 8> FirstRowTabsSelected = {
    "BACF7B7A-78B9-4326-A3B1-4A3E56003FB7"_guid, "39816CA5-1EA0-4772-A12F-E8E4D74795B1"_guid,
    "7DEE4774-59B4-4892-98AF-63B982C6C06A"_guid, "BD2DF725-4A74-4497-93B0-0BC8DFF85E3E"_guid,
    "B03C90B2-D620-473A-BA60-0BAA3DA0DD17"_guid, "756986F0-6FE4-4673-81AA-C6B640D347F1"_guid,
    "C29B3661-3365-49CB-8D77-585384ED3DEB"_guid, "D9D44D39-7EB6-4C64-A657-34F794875DAD"_guid,
};
inline constexpr std::array<Guid, 8> SecondRowTabs = {
    "A697A4D4-1D30-43A2-ACBA-8C2A43BE8996"_guid, "8000CEC8-4AC9-41DF-90AE-0B1F612A693C"_guid,
    "6A6941DE-0A2D-4203-8761-773DCBB12E66"_guid, "5A136BC0-9AD3-424B-B686-86FFD3D03011"_guid,
    "48E683DC-B327-4CD9-8E86-481E08AE4DAD"_guid, "1FC1F55A-9E3C-4CE8-BE24-257822F03955"_guid,
    "C5E25248-6342-4CF0-B67F-070D8DAEBE91"_guid, "0BF88935-F654-4CB5-AB6D-E6D2EC22C024"_guid,
};
inline constexpr std::array<Guid, 8> SecondRowTabsSelected = {
    "1EE03A07-63A1-4445-999A-ECB82AD3BF6A"_guid, "3850C453-ADAC-44D5-B9C6-90F23C4B8F6E"_guid,
    "776B3655-5C86-4BBE-8CF7-CFC6080B2504"_guid, "374DE91A-85EA-4B76-9ECB-48895FFD1AD7"_guid,
    "0FC74571-5DAF-4CBC-86CC-62789EAEC861"_guid, "9B72249D-238A-4429-A8C5-19447E2CF2FD"_guid,
    "57F0F084-370C-4817-A7B9-D575B73E3561"_guid, "D755B8E9-225E-4259-9C30-2E9E1D2664D3"_guid,
};
// The scroll bar: its arrows, and the tiles of its track and thumb with the highlighted thumb's caps.
inline constexpr Guid ScrollUp = "4BD17E80-D653-4181-84E9-C39796354185"_guid;
inline constexpr Guid ScrollUpFocused = "B208D69D-F0EB-4605-9203-5786AD856BDA"_guid;
inline constexpr Guid ScrollDown = "1EA68933-55C0-4F6D-AE88-0F7877BCBC73"_guid;
inline constexpr Guid ScrollDownFocused = "F5BE070B-699E-48C7-AB95-CF3F4D9AC802"_guid;
inline constexpr Guid ScrollTrack = "BF613D49-0476-4688-AD51-6ECDBC6AE595"_guid;
inline constexpr Guid ScrollThumb = "29998927-C226-4FDC-9D44-C51BD8C6FA3E"_guid;
inline constexpr Guid ScrollThumbFocused = "0AF6966C-4215-42C3-9DBF-FA20103F3C29"_guid;
inline constexpr Guid ScrollThumbTopCap = "5C5FE28A-69D6-4F89-8B41-90E65E2DC1D3"_guid;
inline constexpr Guid ScrollThumbBottomCap = "71E1855D-FB91-4CBE-B223-92E15FC4FC53"_guid;
inline constexpr Guid MyFavoriteButton = "5497C57F-FBD8-4880-9657-51ED66444BF0"_guid;
inline constexpr Guid MyFavoriteButtonFocused = "D17BFB23-6A7A-427C-B85A-A684310B1C65"_guid;
inline constexpr Guid MyFavoriteButtonPressed = "71206126-B944-4641-918A-C7501E474B26"_guid;
inline constexpr Guid FavoriteToggleOff = "6B93512D-A5DD-4769-9259-13051D7BE476"_guid;
inline constexpr Guid FavoriteToggleOn = "9D09E73E-A42A-4C97-AF38-7E55FB81DD03"_guid;
inline constexpr std::array<Guid, 4> BootListArrows = {
    "CF326718-E8AF-4595-8A57-2019D4A79CF9"_guid, "A0D3BED2-E04B-4136-92B0-A566D0F7F3D9"_guid,
    "41EAAD87-CC6B-4DAF-A97A-923D0AF145C9"_guid, "D1F4F805-5149-4C6E-85B3-47E760320E1C"_guid};
inline constexpr std::array<Guid, 10> BootKindIcons = {
    "5099ADB5-93E7-4C3C-A7F0-F91B9E6C7A26"_guid, "6052182F-FB8A-4FE4-B4A3-E673720FA76E"_guid,
    "3CCFB3F8-3FC6-489C-BF5C-F8006A6816C5"_guid, "AAB8DD49-9C76-4668-95B6-A33260299A7C"_guid,
    "35770012-6D7A-4159-8C27-AA57914D5A56"_guid, "48866914-0D50-4956-85BA-D3567C5FDFCD"_guid,
    "22E84E9A-8E97-4C1E-AE8D-C3076B00BF91"_guid, "25A7E74A-02DD-4176-851F-768868735BD4"_guid,
    "26121E23-8B60-44BB-801F-0B8D7D497AD3"_guid, "17AB917E-3E8F-4A32-913F-B5A79B9A5450"_guid};
inline constexpr std::array<Guid, 10> BootKindIconsFocused = {
    "1E63B881-084A-4125-B7CC-6923CB6E139A"_guid, "9EA58A59-D9D6-48C8-9A64-714B8F0C9C0E"_guid,
    "43493751-0323-491C-A996-B3A75B4E55DE"_guid, "9BCF0337-9ED9-4361-B0D1-365EC72B73EF"_guid,
    "0CD37002-DB0C-47FB-A06C-64B2659229A9"_guid, "1977C84B-0DDB-4528-BAF7-CAB9CF6F3520"_guid,
    "75E48A84-8028-481C-B755-EBB6A211DBBA"_guid, "F4DB4AA8-1121-4544-A390-36F6220A8321"_guid,
    "32AE97ED-4AE1-45F0-B4EB-D387684687B9"_guid, "80CE8051-619B-4E9F-A621-704C16586556"_guid};
inline constexpr std::array<Guid, 10> BootKindLargeIcons = {
    "1A5869F4-CEAB-4979-81DC-537678BB3449"_guid, "3A880054-6853-46D9-9CA0-3FE5DFB5E526"_guid,
    "E1AF16CB-4266-4FA7-9084-9A8F1F933833"_guid, "9130E9E3-4318-49B6-83FB-A9DCDD9A26CA"_guid,
    "0824A133-F2C3-4656-BFF9-1F1FC3A265FC"_guid, "92A1BBED-6896-4C5B-B4D6-A98E28F0C471"_guid,
    "39EE35BA-7859-477E-AB13-8869C1345371"_guid, "CE3551A8-2DCC-47B1-A4DC-3BCE38188569"_guid,
    "F320D42F-9A58-4707-BD80-CA17F8074C23"_guid, "F37ED950-7DB5-4317-B0EB-0D9E56530F89"_guid};
inline constexpr Guid BootListGrip = "FEA1D00F-AED1-4A19-A2F7-9E6E64F0F145"_guid;
inline constexpr Guid BootListGripFocused = "45830961-709B-4BC3-9AEF-761064B30E71"_guid;
inline constexpr Guid BootListBack = "2138DD76-99B2-4AFA-809E-541CA7707A64"_guid;
inline constexpr Guid BootListBackFocused = "45C0107C-9324-4257-AEFE-A7EA63332414"_guid;
inline constexpr std::array<Guid, 5> BootListShadow = {
    "300F44FF-2E37-4BE9-8BFA-843C80291BAC"_guid, "955EDCA4-2182-495D-BEC7-8DA55C76BFD3"_guid,
    "3E7D3629-E92E-458C-BB39-F07D6CF3095E"_guid, "DADCFA55-AA98-4457-8D83-CCC2D0E35AAD"_guid,
    "5185FD72-D54C-49F6-AD47-81C12355349B"_guid};
// The icons of the easy tiles' titles: boot priority, CPU EZ OC, storage, fans, tools.
inline constexpr Guid BootPriorityIcon = "E124441D-3654-43F4-981D-35522992BD6D"_guid;
inline constexpr Guid EasyCpuOcIcon = "13236029-F612-4E99-94CD-BFB315AF94FD"_guid;
inline constexpr Guid EasyStorageIcon = "FEE3B649-8126-4E77-AC4C-2BB1C0FD2A48"_guid;
inline constexpr Guid EasyFanIcon = "AD845EA5-EF71-4BA3-99E6-7C1EA95DB513"_guid;
inline constexpr Guid EasyToolsIcon = "95708F96-F200-4FFB-B6B8-7997E4A83A41"_guid;
// The CPU EZ OC tile's switch, on and off, plain and lit.
inline constexpr Guid EasyCpuOcOn = "A832AD4C-9A2E-41D2-9E4E-B6F3EF7AFFC5"_guid;
inline constexpr Guid EasyCpuOcOnFocused = "B5CD3C73-95B1-4F7E-B9B2-DE60571DA764"_guid;
inline constexpr Guid EasyCpuOcOff = "082373EA-0F8A-4AE8-8E29-B4FF658AD2B0"_guid;
inline constexpr Guid EasyCpuOcOffFocused = "C016AE55-A2F7-4A97-9FC2-460927E9F95E"_guid;
// The fan tile's mode button: the gauge and its fill, and the icon of each mode, plain and lit.
inline constexpr Guid EasyFanGauge = "2EF6AFEE-FA81-46C6-9C11-3E67499B6402"_guid;
inline constexpr Guid EasyFanGaugeFill = "EF236C93-8DF9-4A02-9CD4-8BE1E4A7B1F5"_guid;
inline constexpr Guid EasyFanSilent = "19D08FE9-7D50-42D9-A5E5-C07C68D7B867"_guid;
inline constexpr Guid EasyFanSilentFocused = "43C204CA-FB12-4C33-B4E6-37FC61FBB0DD"_guid;
inline constexpr Guid EasyFanStandard = "944252D2-BE6A-41B6-8625-96689F4315CD"_guid;
inline constexpr Guid EasyFanStandardFocused = "13519EE1-EFC3-4267-AFE2-911D8E4E8F21"_guid;
inline constexpr Guid EasyFanPerformance = "831402A6-0C54-4FB6-8BFC-F503CF7860E0"_guid;
inline constexpr Guid EasyFanPerformanceFocused = "7FE75FCD-C47C-43C9-AD9F-97688AB636EB"_guid;
inline constexpr Guid EasyFanFullSpeed = "44FAC98E-DACC-48AA-8C90-8EC87C42C14B"_guid;
inline constexpr Guid EasyFanFullSpeedFocused = "CE0DCE18-57FE-4F40-A6B9-8C8392A06E90"_guid;
// The icon buttons along the easy page's top: F1, F9, F10 and F7.
inline constexpr Guid EasyHelpButton = "6562682A-C982-4E8A-AE0A-07B203DD142F"_guid;
inline constexpr Guid EasyHelpButtonFocused = "D3E70DC9-C5A2-476D-B072-865E1C19AE06"_guid;
inline constexpr Guid EasyLoadDefaultButton = "EE073199-0DE8-46D8-AD54-555F078C1363"_guid;
inline constexpr Guid EasyLoadDefaultButtonFocused = "2795EAF0-2D24-44B8-8E55-4012F92C063F"_guid;
inline constexpr Guid EasySaveExitButton = "12A82B21-A204-47A5-BC83-1551576F38C8"_guid;
inline constexpr Guid EasySaveExitButtonFocused = "65F4A460-A369-43C5-939B-49883279A748"_guid;
inline constexpr Guid EasyDiscardButton = "CA10C70E-EB3E-4E54-8DF2-EABDF80D5D60"_guid;
inline constexpr Guid EasyDiscardButtonFocused = "DEC8CEE5-1FC7-43E2-9C3A-7FA26CBE724C"_guid;
// The tools of the tools panel and grid.
inline constexpr Guid ToolDovraFlash = "D68C13CA-7641-4777-A78E-BB4D3E2042F5"_guid;
inline constexpr Guid ToolDovraFlashFocused = "E6A1C916-59F2-416C-8A7E-D224420AF74D"_guid;
inline constexpr Guid ToolSkelvFlash = "99C29D1C-6997-42DC-AE99-C4D25EFEF647"_guid;
inline constexpr Guid ToolSkelvFlashFocused = "71F5268B-94AA-4C33-AF91-8BA9A2088EB1"_guid;
inline constexpr Guid ToolSystemBrowser = "F1851592-2636-45CE-A7B3-4918552C7780"_guid;
inline constexpr Guid ToolSystemBrowserFocused = "CA739A4B-F149-4FDC-910A-57DA4E035C4A"_guid;
inline constexpr Guid ToolFanTuning = "72E60CC8-B41D-4D16-9AC1-ABF1D8EB5470"_guid;
inline constexpr Guid ToolFanTuningFocused = "F8CF2616-EEEE-402C-B763-E75351BC5D51"_guid;
}  // namespace Theme1024

// The easy mode's images.
namespace Theme1920 {
inline constexpr Guid EasyBackground = "517C0471-5B2A-4DEC-B00C-1837A543D850"_guid;
// Drawn onto the page's background: the logo, its caption, and the band under the storage tile that only a board
// without extended memory profiles shows (the memory tile takes that room otherwise).
inline constexpr Guid EasyLogo = "3FB79AEF-B110-4203-8C8B-FA61B6F3DC89"_guid;
inline constexpr Guid EasyCaption = "4C3E457C-0661-4D28-9A92-47FA84FE8FAD"_guid;
inline constexpr Guid EasyFooterBand = "8E7DFD9D-6DBF-40C4-84F7-56CF80CBEDA6"_guid;
// The point of a tip's bubble.
inline constexpr Guid EasyTipPointer = "65B0A665-9958-40BA-9199-5F19BFB43D2F"_guid;
// "Easy Mode(F6)" on the advanced screens.
inline constexpr Guid EasySwitch = "23167D48-1FA8-40B2-8B0E-79B8FDE1A257"_guid;
inline constexpr Guid EasySwitchFocused = "3B845B2E-3186-417D-B0D0-A788031A5785"_guid;
// The hardware monitor's rows.
inline constexpr Guid EasyCpuTemperatureIcon = "1DB3499E-03B2-4B86-B79C-9BB54F20E5C8"_guid;
inline constexpr Guid EasyBoardTemperatureIcon = "B1F6B054-750F-4C5E-BD9B-AC154AE7298E"_guid;
inline constexpr Guid EasyVoltageIcon = "FE8C1675-F0BF-4B8B-9B33-BEFBB527FFB3"_guid;
// The memory tile's title.
inline constexpr Guid EasyMemoryIcon = "2DEDEF7B-AADC-4F21-ACD0-EC19CCFFA04F"_guid;
}  // namespace Theme1920

namespace Theme1024 {
inline constexpr Guid EasyBackground = "67F7D0B8-B769-44CD-A72B-B313870D34B4"_guid;
inline constexpr Guid EasyLogo = "FAF26A64-ED16-4D98-8CC8-8EF4F6DFDB76"_guid;
inline constexpr Guid EasyCaption = "D5BFFD90-EF98-48B1-B3AB-F9F8D6D139F2"_guid;
inline constexpr Guid EasyFooterBand = "0926AE64-A7DF-40E1-A8B0-B6555F70ACD4"_guid;
inline constexpr Guid EasyTipPointer = "D4E62540-D598-44D9-9B40-2E72F9AA46E2"_guid;
inline constexpr Guid EasySwitch = "55E6C92F-5E5B-407B-8200-63E1B9CE18DB"_guid;
inline constexpr Guid EasySwitchFocused = "12037DC3-5FAB-4D6F-A5D5-A9C0863EAF41"_guid;
inline constexpr Guid EasyCpuTemperatureIcon = "CF9EF258-9577-447F-8FDA-D16BC9BB2B80"_guid;
inline constexpr Guid EasyBoardTemperatureIcon = "BEADDDA1-FB59-46D6-96AB-E967BDCE4B82"_guid;
inline constexpr Guid EasyVoltageIcon = "147EAE0B-42E8-4D69-8D82-FBB695F2C33F"_guid;
inline constexpr Guid EasyMemoryIcon = "EE9774B6-A1CD-4129-A1A9-09E2FF3D88B1"_guid;
}  // namespace Theme1024

// The board tools' images, one set for each layout: the DRAM tweaker's information icon, cell cursor and mark, and
// the fan curve's handles P1..P5, plain, held and focused.
namespace Theme1920 {
inline constexpr Guid DramInfoIcon = "81C24A8E-8C50-4804-82E0-2A52B6B2B821"_guid;
inline constexpr Guid DramCursor = "0A200BF3-2754-45A0-9518-BC4DD6EBA43F"_guid;
inline constexpr Guid DramMark = "916F1F95-0FC5-4083-8ED5-73B561D36B7C"_guid;
inline constexpr std::array<Guid, 5> FanHandles = {
    "3204C294-EA3F-4402-99FF-A94320401D7D"_guid, "CA4918AB-41D3-4C7A-B9AB-7EC8D761D503"_guid,
    "3D75C245-9988-4A2E-B481-91E65C83C0AD"_guid, "A56F771E-D081-4069-B0FC-2FECB68B6915"_guid,
    "8C736413-E083-46AE-B2BB-A50261F293EF"_guid,
};
inline constexpr std::array<Guid, 5> FanHandlesPressed = {
    "72872057-F5D8-47E0-9CD5-A827537BFE1B"_guid, "514BB640-72F9-4321-94B6-3EDA9FE26197"_guid,
    "19C9DC7F-9E70-4DE2-B79F-0EB345BCE618"_guid, "9A254674-0007-4E93-9567-644D86B939C6"_guid,
    "D97F8D34-9683-46EC-A931-C376C7745B5F"_guid,
};
inline constexpr std::array<Guid, 5> FanHandlesFocused = {
    "C0ED18D4-BD2B-4F63-BDA8-626889B6676C"_guid, "FF3859D7-9F1B-432E-A3DB-2FEFFEDAEB6C"_guid,
    "53A747C0-FFA5-41A0-96A4-4507325CEDCD"_guid, "09946A96-1B61-4FFF-81DC-02784631ACE8"_guid,
    "CFA20906-D5BC-4F6E-ADAA-EB0C93264FD6"_guid,
};
}  // namespace Theme1920

namespace Theme1024 {
inline constexpr Guid DramInfoIcon = "4CF8EF8C-75DB-44E2-975D-9357F9B35E02"_guid;
inline constexpr Guid DramCursor = "CCB821BA-48A5-4FFC-B693-299DBB957934"_guid;
inline constexpr Guid DramMark = "A3A1A9AE-4EBD-4D7A-81D7-31F64AF92C7E"_guid;
inline constexpr std::array<Guid, 5> FanHandles = {
    "076444DB-E81C-4CA8-912F-205BC937346C"_guid, "A8A4807B-35BE-4524-955C-88FB63740945"_guid,
    "30FC1738-D11F-4D2F-8AB7-42748BA04922"_guid, "AAED70DC-C15C-402F-A7C1-7E39771EFB94"_guid,
    "3F1BFA78-AD14-4AD5-97A2-B8B6B7E74E10"_guid,
};
inline constexpr std::array<Guid, 5> FanHandlesPressed = {
    "9CFBBBB6-1FF2-4CAB-9AAB-664619945261"_guid, "361D9F39-F89E-48BF-AFDB-E8DE08F11229"_guid,
    "05117A27-AD88-4975-8A11-98FE3C16AEEA"_guid, "DD8F7CBB-D0C6-418C-AEC0-4565F3A9B699"_guid,
    "F6226695-9CC7-4AFF-A5A7-15689AF3CF97"_guid,
};
inline constexpr std::array<Guid, 5> FanHandlesFocused = {
    "AB3325D9-BF68-4045-BA9A-5566BFF2A5B2"_guid, "0C832AC7-6A09-4EDA-974E-589A07E03644"_guid,
    "8EABF9EC-97EB-4680-AF59-E6BFF1675C78"_guid, "F7AB5363-53C0-4A22-B3F6-73BECFC23537"_guid,
    "92DEA820-7E16-4170-A796-675BF357F1F0"_guid,
};
}  // namespace Theme1024

// The support form's pictures: the issue button's arrow, the attachment row's buttons, the Language field's drop
// button, each with its focused look, and the mark of the highlighted issue.
namespace Theme1920 {
inline constexpr Guid SupportIssueArrow = "11C2F3EA-F72D-4C9E-8268-B08A3893F1D3"_guid;
inline constexpr Guid SupportIssueArrowFocused = "47A0694F-BB26-45F6-93F0-42E509CDB6AB"_guid;
inline constexpr Guid SupportAttach = "7E3F9130-7EB5-49F3-8A70-61A52C80709F"_guid;
inline constexpr Guid SupportAttachFocused = "0DDCDE6E-AB43-4085-8D54-A1FA7DC12D0C"_guid;
inline constexpr Guid SupportDelete = "CDE9CA2C-03DD-4E76-915F-51D5B2592760"_guid;
inline constexpr Guid SupportDeleteFocused = "4DA0B893-9417-43BA-8F66-E21EE525E802"_guid;
inline constexpr Guid SupportLanguageDrop = "E54B73F7-27B0-4426-9975-865982E5BD7E"_guid;
inline constexpr Guid SupportLanguageDropFocused = "B58B54F2-638F-411F-85B3-09A5C33D55BE"_guid;
inline constexpr Guid SupportIssueMarker = "D09439D4-0307-4FB7-A478-5C0F089F0EFE"_guid;
}  // namespace Theme1920

namespace Theme1024 {
inline constexpr Guid SupportIssueArrow = "3A102651-824C-4F6E-8450-FA9CAA345DBF"_guid;
inline constexpr Guid SupportIssueArrowFocused = "BAA87375-83B4-4CB1-80E3-97659F6E7FDA"_guid;
inline constexpr Guid SupportAttach = "6B2256A7-33D3-4A15-8BB5-F7AD80930B0A"_guid;
inline constexpr Guid SupportAttachFocused = "AFCC42DC-CB52-4433-ACD6-F1161DC6BEA6"_guid;
inline constexpr Guid SupportDelete = "76DFF168-D29C-4005-9A2B-C47BFCF83980"_guid;
inline constexpr Guid SupportDeleteFocused = "EFF858D9-F52F-4811-AE83-256BA4586B95"_guid;
inline constexpr Guid SupportLanguageDrop = "9E022446-1DBE-4783-8FFA-05B0A0350D99"_guid;
inline constexpr Guid SupportLanguageDropFocused = "978E6FB3-E24E-4EBB-8078-781F72C975AD"_guid;
inline constexpr Guid SupportIssueMarker = "F6C1245F-77BF-44BE-AB4D-DECDC6796B5D"_guid;
}  // namespace Theme1024
