/*
 * Drives the control wrappers against a live dialog and checks what they return, what they keep
 * and what they report. The fixture writes a template, creates a fresh probe dialog from it for
 * each dialog test, and the tests attach handles to its controls by id. Calls that stand for the
 * player, such as choose, type, click and move, end up as lines in the probe's event list, while
 * most changes made by the program must leave that list empty. The image list is also tested
 * alone, without a dialog.
 */
#include "DialogFixture.h"

#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/Edit.h"
#include "controls/ImageList.h"
#include "controls/ListBox.h"
#include "controls/Progress.h"
#include "controls/RadioButton.h"
#include "controls/Slider.h"
#include "controls/Spin.h"
#include "controls/Static.h"
#include "controls/TreeCtrl.h"
#include "window/Dialog.h"

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace
{
// Records what the controls tell it.
class ProbeDialog : public Dialog
{
public:
    // The name has to match the template that SetUp writes, or the creation finds nothing to load.
    ProbeDialog() : Dialog("ControlsProbe") {}
    // Destroys the window while this class's overrides and its event list still exist. In the base
    // destructor both would already be gone.
    ~ProbeDialog() override { destroy(); }
    std::vector<std::string> events;
    bool OnCommand(int id) override
    {
        events.push_back("command " + std::to_string(id));
        // The base handler still runs after the recording, so the dialog behaves as it would
        // without the probe.
        return Dialog::OnCommand(id);
    }
    void OnControl(int id, ControlEvent event) override
    {
        // Indexed by the numeric value of the event, so the order must follow the enumerators of
        // ControlEvent, and a new enumerator needs a name here.
        static const char* const names[] = {"selection", "double click", "text", "value"};
        events.push_back(std::string(names[static_cast<int>(event)]) + " " + std::to_string(id));
    }
};

// Builds one control for the template. The du string holds left, top, width and height in dialog
// units. The inner text goes in just before the closing tag, so it can carry further properties or
// whole child widgets.
std::string widget(const std::string& cls, int id, const std::string& du, const std::string& inner = {})
{
    return "  <widget class=\"" + cls + "\" name=\"w" + std::to_string(id) +
           "\">\n   <property name=\"id\" stdset=\"0\"><number>" + std::to_string(id) +
           "</number></property>\n   <property name=\"du\" stdset=\"0\"><string>" + du +
           "</string></property>\n" + inner + "  </widget>\n";
}

class ControlsTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        // Must come first: it sets up the test's own game folder, into which the template is
        // written.
        DialogFixture::SetUp();
        // Built apart because both buttons go inside group box 109. Qt lets radio buttons exclude
        // each other when they share a parent.
        const std::string radios =
            widget("QRadioButton", 107, "4,10,40,10") + widget("QRadioButton", 108, "4,22,40,10");
        writeTemplate(
            "ControlsProbe",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n "
            "<class>ControlsProbe</class>\n"
            " <widget class=\"QWidget\" name=\"ControlsProbe\">\n"
            "  <property name=\"windowTitle\"><string>Controls Probe</string></property>\n"
            "  <property name=\"du\" stdset=\"0\"><string>0,0,300,200</string></property>\n" +
                widget("QListWidget", 101, "4,4,100,60") + widget("QComboBox", 102, "110,4,80,12") +
                widget("QTreeWidget", 103, "200,4,96,80",
                       "   <property name=\"headerHidden\"><bool>true</bool></property>\n") +
                widget("QLineEdit", 104, "4,70,100,12") + widget("QPlainTextEdit", 105, "4,86,100,40") +
                widget("QCheckBox", 106, "110,20,80,10") + widget("QGroupBox", 109, "110,34,80,40", radios) +
                widget("QSlider", 110, "4,130,100,12",
                       "   <property name=\"orientation\"><enum>Qt::Horizontal</enum></property>\n") +
                widget("QSpinBox", 111, "110,80,40,12") + widget("QProgressBar", 112, "4,150,100,10") +
                widget("QLabel", 113, "110,100,80,10") +
                          widget("QLabel", 115, "110,110,80,10", "   <property name=\"visible\"><bool>false</bool></property>\n") + widget("QPushButton", 114, "110,120,50,14") +
                " </widget>\n</ui>\n");
        // The template has to be on disk by now, since the creation reads it. With ASSERT a
        // failure here skips the test body, which would otherwise use a dialog without controls.
        probe = std::make_unique<ProbeDialog>();
        ASSERT_TRUE(probe->createModeless());
    }
    void TearDown() override
    {
        // The dialog goes before the base class puts the previous game folder and log paths back.
        probe.reset();
        DialogFixture::TearDown();
    }
    ProbeDialog& dialog() { return *probe; }
    std::unique_ptr<ProbeDialog> probe;
};
} // namespace

TEST_F(ControlsTest, AListKeepsTheOrderItsLinesWereAddedIn)
{
    ListBox list(dialog(), 101);
    EXPECT_EQ(list.addString("Rifle"), 0);
    EXPECT_EQ(list.addString("Anti-tank gun"), 1);
    EXPECT_EQ(list.addString("Mortar"), 2);
    // Inserting at 1 pushes the two later lines down. Index -1 means the end, which is 4 after
    // four lines. Index 9 is beyond the end, so it is refused and the count stays at 5.
    EXPECT_EQ(list.insertString(1, "Bazooka"), 1);
    EXPECT_EQ(list.insertString(-1, "Zz last"), 4);
    EXPECT_EQ(list.insertString(9, "nowhere"), -1);
    const std::vector<std::string> expected = {"Rifle", "Bazooka", "Anti-tank gun", "Mortar", "Zz last"};
    ASSERT_EQ(list.getCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.getText(i), expected[static_cast<std::size_t>(i)]) << "never sorted";
    EXPECT_EQ(list.getText(5), "");
    EXPECT_EQ(list.getText(-1), "");
    EXPECT_EQ(list.deleteString(0), 4);
    EXPECT_EQ(list.deleteString(4), -1);
    EXPECT_EQ(list.getText(0), "Bazooka");

    // Sorting also reorders the lines already there: Bazooka was first until now and Anti-tank gun
    // moves before it.
    list.setSorted(true);
    EXPECT_EQ(list.getText(0), "Anti-tank gun") << "sorted only when asked";
    list.resetContent();
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_TRUE(dialog().events.empty()) << "the program's own changes notify nothing";
}

TEST_F(ControlsTest, ListLinesCarryValuesAndOneSelection)
{
    ListBox list(dialog(), 101);
    for (const char* t : {"a", "b", "c"})
        list.addString(t);
    EXPECT_TRUE(list.setItemData(2, -42));
    EXPECT_EQ(list.getItemData(2), -42);
    // A line without a value reads as 0, and so does an index out of range below. The result of
    // getItemData alone therefore cannot tell the two apart.
    EXPECT_EQ(list.getItemData(0), 0);
    EXPECT_FALSE(list.setItemData(3, 1));
    EXPECT_EQ(list.getItemData(3), 0);

    EXPECT_EQ(list.getCurSel(), -1);
    EXPECT_TRUE(list.setCurSel(1));
    EXPECT_EQ(list.getCurSel(), 1);
    EXPECT_FALSE(list.setCurSel(3));
    EXPECT_EQ(list.getCurSel(), 1) << "an index out of range changes nothing";
    // Index -1 is a valid request that clears the selection, so it succeeds where 3 was refused.
    EXPECT_TRUE(list.setCurSel(-1));
    EXPECT_EQ(list.getCurSel(), -1);
    EXPECT_TRUE(dialog().events.empty());

    EXPECT_TRUE(list.choose(2));
    EXPECT_TRUE(list.doubleClick(0));
    EXPECT_FALSE(list.choose(7));
    EXPECT_EQ(list.getCurSel(), 0);
    EXPECT_EQ(dialog().events,
              (std::vector<std::string>{"selection 101", "selection 101", "double click 101"}));
}

TEST_F(ControlsTest, AnOwnerDrawnListDrawsEveryLineThroughItsFunctionAtItsRectangle)
{
    ListBox list(dialog(), 101);
    // The items are copied out of the drawing function, so they can be checked after renderItem
    // has returned.
    std::vector<ListDrawItem> drawn;
    list.setOwnerDraw(14,
                      [&](DeviceContext& dc, const ListDrawItem& item)
                      {
                          drawn.push_back(item);
                          // A mark at the line's top-left corner and one far outside the line.
                          dc.fillSolidRect(rectOfSize(item.rect.left, item.rect.top, 3, 3), RGB(200, 0, 0));
                          dc.fillSolidRect(rectOfSize(item.rect.left, item.rect.top - 20, 3, 3),
                                           RGB(0, 200, 0));
                      });
    EXPECT_TRUE(list.isOwnerDraw());
    EXPECT_EQ(list.itemHeight(), 14);
    list.addString("first");
    list.addString("second");
    list.setItemData(1, 77);
    list.setCurSel(1);
    const Bitmap line = list.renderItem(1);
    ASSERT_FALSE(line.isNull());
    EXPECT_EQ(line.height(), 14);
    // Only the line asked for is drawn, and only once. Adding the lines, setting the value and
    // selecting have not called the function by this point.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].index, 1);
    EXPECT_EQ(drawn[0].rect.top, 14);
    EXPECT_EQ(drawn[0].rect.height(), 14);
    EXPECT_EQ(drawn[0].rect.width(), line.width());
    EXPECT_TRUE(drawn[0].selected);
    EXPECT_EQ(drawn[0].data, 77);
    EXPECT_EQ(line.pixel(1, 1), RGB(200, 0, 0));
    EXPECT_EQ(line.pixel(5, 5), RGB(255, 255, 255)) << "the line is cleared first";
    // Two lines have the indexes 0 and 1, so 2 gives a null bitmap instead of calling the
    // function.
    EXPECT_TRUE(list.renderItem(2).isNull());
    EXPECT_EQ(list.getText(0), "first") << "the text is kept";
}

TEST_F(ControlsTest, EditFieldsTakeTheProgramsTextAndThePlayersTypingWithinTheLimit)
{
    Edit line(dialog(), 104);
    line.limitText(5);
    EXPECT_EQ(line.limit(), 5);
    // The limit also cuts text set by the program: five characters of it are kept.
    line.setText("a longer text");
    EXPECT_EQ(line.text(), "a lon");
    EXPECT_TRUE(dialog().events.empty());
    // Typing replaces the text that was there. The field was already full with "a lon", yet it
    // ends up with the first five new letters. The whole string makes one event, not one for each
    // letter.
    EXPECT_TRUE(line.type("abcdefgh"));
    EXPECT_EQ(line.text(), "abcde");
    EXPECT_EQ(dialog().events, std::vector<std::string>{"text 104"});
    line.setReadOnly();
    EXPECT_TRUE(line.isReadOnly());
    // Only the player is refused by a read-only field, and the text stays as it was.
    EXPECT_FALSE(line.type("xy"));
    EXPECT_EQ(line.text(), "abcde");
    line.setPasswordEcho();
    EXPECT_TRUE(line.isPasswordEcho());
    EXPECT_EQ(line.text(), "abcde") << "the text is kept, only not shown";

    Edit box(dialog(), 105);
    box.limitText(3);
    EXPECT_TRUE(box.type("several\nlines"));
    EXPECT_EQ(box.text(), "sev");
    // In the field of several lines the limit of 3 holds for typing but not for the program: these
    // seven characters are kept whole.
    box.setText("one\ntwo");
    EXPECT_EQ(box.text(), "one\ntwo");
    box.setPasswordEcho();
    EXPECT_FALSE(box.isPasswordEcho()) << "only one-line fields hide their text";

    const auto base = dialogBaseUnits();
    // The stops are given in dialog units and kept in pixels. With a base unit 6 pixels wide, 96
    // units come to 96 * 6 / 4 = 144 pixels. The right edge of a rectangle starting at 0 gives
    // just this horizontal conversion.
    box.setTabStops(96);
    EXPECT_EQ(box.tabStopPixels(), dialogUnitsToPixels({0, 0, 96, 0}, base).right);
    box.setTabStops(80);
    EXPECT_EQ(box.tabStopPixels(), dialogUnitsToPixels({0, 0, 80, 0}, base).right);
    box.setTabStops(0);
    EXPECT_EQ(box.tabStopPixels(), dialogUnitsToPixels({0, 0, 80, 0}, base).right) << "no stops asked, none changed";
    // A one-line field takes no tab stops and reports 0.
    line.setTabStops(80);
    EXPECT_EQ(line.tabStopPixels(), 0);
}

TEST_F(ControlsTest, AFieldOfSeveralLinesTellsWhereItDrawsItsLettersInItsOwnFont)
{
    Edit box(dialog(), 105);
    box.setTabStops(20);
    box.setText("Mortar Bomb\tx\n\tone\n\t\ttwo");
    const int stop = box.tabStopPixels();
    ASSERT_GT(stop, 0);
    // A line starts after the field's margin; its letters end where the
    // field's font ends them.
    EXPECT_EQ(box.characterX(0, 0), box.lineStartEnd(""));
    EXPECT_EQ(box.characterX(0, 11), box.lineStartEnd("Mortar Bomb"));
    EXPECT_GT(box.textWidth("Mortar Bomb"), box.textWidth("Mortar"));
    EXPECT_GT(box.characterX(0, 12), box.characterX(0, 11));
    EXPECT_GT(box.characterX(0, 13), box.characterX(0, 12)) << "the end of the line";
    // Each tab goes on by one stop.
    EXPECT_EQ(box.characterX(2, 2) - box.characterX(1, 1), stop);
    EXPECT_EQ(box.characterX(0, 14), -1);
    EXPECT_EQ(box.characterX(3, 0), -1);
    Edit line(dialog(), 104);
    line.setText("one line");
    // Positions are answered only for fields of several lines, while the width of a text can be
    // measured in either kind.
    EXPECT_EQ(line.characterX(0, 0), -1);
    EXPECT_GT(line.textWidth("one line"), 0);
}

TEST_F(ControlsTest, CheckBoxesAndRadioButtons)
{
    CheckBox check(dialog(), 106);
    check.setCheck(1);
    EXPECT_EQ(check.getCheck(), 1);
    EXPECT_TRUE(dialog().events.empty());
    // A click toggles the box, here from 1 to 0, and arrives through OnCommand rather than
    // OnControl.
    EXPECT_TRUE(check.click());
    EXPECT_EQ(check.getCheck(), 0);
    EXPECT_EQ(dialog().events, std::vector<std::string>{"command 106"});

    RadioButton a(dialog(), 107), b(dialog(), 108);
    a.setCheck(1);
    EXPECT_EQ(a.getCheck(), 1);
    b.setCheck(1);
    EXPECT_EQ(a.getCheck(), 0) << "the radio buttons of a group exclude each other";
    EXPECT_EQ(b.getCheck(), 1);
    // The group may be left with no button chosen. Qt by itself ignores unchecking the chosen
    // button of an exclusive group, so this does not follow from a plain setChecked(false).
    b.setCheck(0);
    EXPECT_EQ(b.getCheck(), 0);
    EXPECT_TRUE(a.click());
    EXPECT_EQ(a.getCheck(), 1);
    EXPECT_EQ(dialog().events.back(), "command 107");
}

TEST_F(ControlsTest, ComboBoxSliderSpinProgressAndStatic)
{
    ComboBox combo(dialog(), 102);
    EXPECT_EQ(combo.addString("Mortar"), 0);
    EXPECT_EQ(combo.addString("Howitzer"), 1);
    combo.setItemData(1, 9);
    EXPECT_EQ(combo.getItemData(1), 9);
    EXPECT_TRUE(combo.setCurSel(1));
    EXPECT_EQ(combo.getText(combo.getCurSel()), "Howitzer");
    // Two entries have the indexes 0 and 1. The refusal leaves Howitzer selected until the
    // player's choice below.
    EXPECT_FALSE(combo.setCurSel(2));
    EXPECT_TRUE(combo.choose(0));

    Slider slider(dialog(), 110);
    slider.setRange(0, 10);
    slider.setPos(20);
    EXPECT_EQ(slider.getPos(), 10) << "held to the range";
    // Moving stands for the player and reports a value event, unlike setPos above.
    EXPECT_TRUE(slider.move(3));
    Spin spin(dialog(), 111);
    spin.setRange(1, 99);
    // Held to the range from below: 0 becomes 1.
    spin.setPos(0);
    EXPECT_EQ(spin.getPos(), 1);
    EXPECT_EQ(spin.getRangeMax(), 99);
    Progress progress(dialog(), 112);
    progress.setRange(0, 50);
    progress.setPos(25);
    EXPECT_EQ(progress.getPos(), 25);

    // A handle owns nothing, so a temporary one is enough to ask about a control that belongs to
    // the dialog.
    EXPECT_FALSE(Static(dialog(), 115).isVisible()) << "hidden by the template, after the dialog was shown";
    EXPECT_TRUE(dialog().isVisible());
    Static label(dialog(), 113);
    EXPECT_TRUE(label.isVisible());
    label.setText("Jump map not available");
    EXPECT_EQ(label.text(), "Jump map not available");
    // A group box can be handled as a Static to set its title.
    Static group(dialog(), 109);
    group.setText("Allied A/I");
    EXPECT_EQ(group.text(), "Allied A/I");
    label.show(false);
    EXPECT_FALSE(label.isVisible());
    // Of all the calls above, only the choice in the combo box and the move of the slider leave an
    // event.
    EXPECT_EQ(dialog().events, (std::vector<std::string>{"selection 102", "value 110"}));
}

TEST_F(ControlsTest, AHandleOnAMissingControlDoesNothing)
{
    ListBox list(dialog(), 555);
    EXPECT_FALSE(list.exists());
    EXPECT_EQ(list.addString("x"), -1);
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_FALSE(list.choose(0));
    // Control 101 exists but is a list. A handle of the wrong kind acts like one on a missing
    // control: actions fail and reads come back empty.
    Edit notAnEdit(dialog(), 101);
    EXPECT_FALSE(notAnEdit.type("x"));
    EXPECT_EQ(notAnEdit.text(), "");
    TreeCtrl tree(dialog(), 101);
    EXPECT_FALSE(tree.insertItem("x"));
    // Never given a dialog or an id at all, which must be as harmless as an id that is not found.
    Button unattached;
    EXPECT_FALSE(unattached.click());
    EXPECT_FALSE(unattached.exists());
    EXPECT_TRUE(dialog().events.empty());
}

TEST_F(ControlsTest, ATreeInsertsBelowParentsAfterSiblingsAndCarriesDataAndImages)
{
    TreeCtrl tree(dialog(), 103);
    const TreeItem root = tree.insertItem("Organizations");
    // Without a position a line goes last among its siblings. A Company is then put first, C
    // Company after B, and "after b" between those two, so the order becomes A, B, "after b", C.
    const TreeItem b = tree.insertItem("B Company", 2, 2, root);
    const TreeItem a = tree.insertItem("A Company", 1, 1, root, TVI_FIRST);
    const TreeItem c = tree.insertItem("C Company", 3, 3, root, b);
    // Image -1 stands for no image, and getItemImage gives the same -1 back.
    const TreeItem platoon = tree.insertItem("1st Platoon", -1, -1, a);
    tree.insertItem("after b", -1, -1, root, b);
    // The count covers every level: the root, its four children and the platoon.
    EXPECT_EQ(tree.getCount(), 6);
    EXPECT_EQ(tree.getRootItem(), root);
    EXPECT_EQ(tree.getChildItem(root), a);
    EXPECT_EQ(tree.getItemText(tree.getNextSiblingItem(a)), "B Company");
    EXPECT_EQ(tree.getItemText(tree.getNextSiblingItem(b)), "after b");
    EXPECT_EQ(tree.getItemText(tree.getNextSiblingItem(tree.getNextSiblingItem(b))), "C Company");
    // An empty item, which tests as false, marks the end of the siblings. The parent of the root
    // is reported in the same way.
    EXPECT_FALSE(tree.getNextSiblingItem(c));
    EXPECT_EQ(tree.getParentItem(platoon), a);
    EXPECT_FALSE(tree.getParentItem(root));
    EXPECT_EQ(tree.getChildItem(a), platoon);

    EXPECT_TRUE(tree.setItemData(c, 1234));
    EXPECT_EQ(tree.getItemData(c), 1234);
    EXPECT_EQ(tree.getItemData(a), 0);
    EXPECT_EQ(tree.getItemImage(c), 3);
    EXPECT_EQ(tree.getItemImage(platoon), -1);

    EXPECT_TRUE(tree.expand(root));
    EXPECT_TRUE(tree.isExpanded(root));
    EXPECT_FALSE(tree.isExpanded(a));
    // Unlike setCurSel of a list, this notifies although the program made the change. Code that
    // selects a line from within its own selection handler has to expect that.
    EXPECT_TRUE(tree.selectItem(b));
    EXPECT_EQ(tree.getSelectedItem(), b);
    EXPECT_EQ(dialog().events, std::vector<std::string>{"selection 103"})
        << "selecting a line always notifies";

    // The selected line goes with the rest, so no selection is left over.
    tree.deleteAllItems();
    EXPECT_EQ(tree.getCount(), 0);
    EXPECT_FALSE(tree.getRootItem());
    EXPECT_FALSE(tree.getSelectedItem());
}

TEST_F(ControlsTest, TheTreeShowsTheImagesOfItsImageList)
{
    // Two images of 18 pixels side by side. The pixel at x = 20 lies in the second one, at 20 - 18
    // = 2, which is where it is looked for below.
    Bitmap strip(36, 12);
    strip.fill(RGB(255, 255, 255));
    strip.setPixel(2, 2, RGB(10, 20, 30));  // image 0
    strip.setPixel(20, 3, RGB(40, 50, 60)); // image 1
    ImageList images(18, 12, RGB(255, 255, 255));
    EXPECT_EQ(images.addStrip(strip), 0);
    TreeCtrl tree(dialog(), 103);
    // Inserted before the tree has an image list, so the tree has to remember index 1 and apply it
    // once the list arrives.
    const TreeItem first = tree.insertItem("first", 1, 1);
    tree.setImageList(images);
    const TreeItem second = tree.insertItem("second", 0, 0);
    EXPECT_EQ(tree.itemImage(first).pixel(2, 3), RGB(40, 50, 60)) << "lines made before the list get it too";
    EXPECT_EQ(tree.itemImage(second).pixel(2, 2), RGB(10, 20, 30));
    EXPECT_TRUE(tree.itemImage(tree.insertItem("none")).isNull());
}

TEST(ImageListTest, StripsGiveOneImagePerWholeWidthAndSingleImagesExactlyOne)
{
    const ColorRef white = RGB(255, 255, 255);
    ImageList images(18, 12, white);
    // 154 pixels hold eight whole images of 18, and the last 10 pixels are dropped.
    Bitmap strip(144 + 10, 12); // eight images and a remainder
    strip.fill(white);
    // Marks each image at its own (1, 1) with a red value equal to its index, so a wrong cut or
    // order shows.
    for (int i = 0; i < 8; ++i)
        strip.setPixel(18 * i + 1, 1, RGB(i, 0, 0));
    EXPECT_EQ(images.addStrip(strip), 0);
    EXPECT_EQ(images.count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(images.image(i).pixel(1, 1), RGB(i, 0, 0));

    // As a strip this width would make two images. addImage makes a single one, with the next free
    // index.
    Bitmap wide(36, 12);
    wide.fill(RGB(0, 0, 200));
    wide.setPixel(20, 0, RGB(1, 2, 3));
    EXPECT_EQ(images.addImage(wide), 8);
    // Smaller than an image in both directions. Its pixels cover x 0 to 9 and y 0 to 5, so (9, 5)
    // is the last of its own and (10, 5) the first of the padding.
    Bitmap narrow(10, 6);
    narrow.fill(RGB(0, 200, 0));
    EXPECT_EQ(images.addImage(narrow), 9);
    EXPECT_EQ(images.count(), 10) << "one image each, whatever the size";
    EXPECT_EQ(images.image(9).pixel(9, 5), RGB(0, 200, 0));
    EXPECT_EQ(images.image(9).pixel(10, 5), white) << "padded with the mask colour";
    // Padding has the mask colour and so counts as transparent, while the bitmap's own pixels are
    // opaque.
    EXPECT_FALSE(images.isOpaqueAt(9, 12, 8));
    EXPECT_TRUE(images.isOpaqueAt(9, 0, 0));
    // A null bitmap and a strip too narrow for one image both fail with -1.
    EXPECT_EQ(images.addImage(Bitmap()), -1);
    EXPECT_EQ(images.addStrip(Bitmap(10, 12)), -1) << "narrower than one image";
    EXPECT_TRUE(images.image(10).isNull());
    EXPECT_TRUE(images.image(-1).isNull());
}
