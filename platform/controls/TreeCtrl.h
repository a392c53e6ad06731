#pragma once

#include "controls/Control.h"
#include "controls/ImageList.h"
#include "window/WindowTypes.h"

#include <cstdint>
#include <string>

namespace platform
{

// A line of a tree control; null for none. A handle stays valid until its
// line is deleted (deleteAllItems).
struct TreeItem
{
    std::uintptr_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(const TreeItem&, const TreeItem&) = default;
};

// Where insertItem puts a line: below the top (TVI_ROOT), and first or last
// among its siblings.
inline constexpr TreeItem TVI_ROOT{~std::uintptr_t(0)};
inline constexpr TreeItem TVI_FIRST{~std::uintptr_t(1)};
inline constexpr TreeItem TVI_LAST{~std::uintptr_t(2)};

// A tree of text lines, each with an item value and a picture from the
// tree's image list (-1: none). Selecting a line, by the program or by the
// player, notifies the dialog (SelectionChanged).
class TreeCtrl : public Control
{
public:
    using Control::Control;

    // Inserts a line below parent (TVI_ROOT or a line), after the sibling
    // after (TVI_FIRST, TVI_LAST or a sibling line); null when the dialog
    // has no such tree.
    TreeItem insertItem(const std::string& text, int image = -1, int selectedImage = -1,
                        TreeItem parent = TVI_ROOT, TreeItem after = TVI_LAST);
    void deleteAllItems();
    int getCount() const;

    TreeItem getRootItem() const;
    TreeItem getChildItem(TreeItem item) const;
    TreeItem getNextSiblingItem(TreeItem item) const;
    TreeItem getParentItem(TreeItem item) const;

    std::string getItemText(TreeItem item) const;
    bool setItemData(TreeItem item, LParam data);
    LParam getItemData(TreeItem item) const;
    // The line's image index (-1: none), and the one shown while selected.
    int getItemImage(TreeItem item) const;
    int getItemSelectedImage(TreeItem item) const;
    bool setItemImage(TreeItem item, int image, int selectedImage);

    bool expand(TreeItem item, bool open = true);
    bool isExpanded(TreeItem item) const;
    // Selects the line (null clears) and notifies the dialog.
    bool selectItem(TreeItem item);
    TreeItem getSelectedItem() const;

    // The pictures the lines' image indexes refer to (copied into the tree).
    void setImageList(const ImageList& images);
    // The image list's picture as the tree shows it for a line (null when
    // the line has no picture).
    Bitmap itemImage(TreeItem item) const;

    // The width in pixels from the tree's left edge to the end of a line's
    // text (its indentation, picture and text) while the tree is scrolled to
    // its left end, and the width the tree shows without scrolling (0 for
    // no such line or tree). A line wider than the tree is not cut short:
    // the tree scrolls sideways to it.
    int lineWidth(TreeItem item) const;
    int visibleWidth() const;
};

} // namespace platform
