#pragma once
// What may be drawn over a box's place on the page after the box's turn in
// a redraw, before its face is drawn: grid dots or paper limits come after
// the boxes, and another box's shape or picture may be painted there.
enum class PageAfterTurn
{
    Nothing,
    // Only the grid dots of the redraw under way, which the page records
    // (GridDotsUnder): a face drawn later puts back what they covered.
    // Should the dots not be recorded, the redraw has the waiting faces
    // take the page before it draws them (qzmBox::TakePageBeforeDots).
    GridDots,
    // Paper limits, another box's shape or picture there, or grid dots
    // with no redraw under way: the face takes the page at once.
    Other,
};
