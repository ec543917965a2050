#pragma once
// How soon the pictures decoded off the window's thread come. The program
// runs at full pace: a decoding starts as soon as a thread is free, and a
// redraw of the page waits its host's moment (PictureWaitHost::PageWaitMs)
// for the pictures it starts. A slower pace (each decoding starts late, a
// redraw waits no moment) makes code that counts on a picture being read
// within a moment, instead of waiting for its arrival, miss it every time;
// the test programs set one when asked to (tests/support/slow_pictures.cpp).
namespace rf::pictures {

struct DecodingPace
{
    // Each decoding on the threads starts this many milliseconds late (a
    // decoding stopped meanwhile does not start).
    int delayMs = 0;
    // The longest an ordinary redraw of the page waits for its pictures;
    // negative: as long as its host says.
    int pageWaitMs = -1;
};

DecodingPace CurrentDecodingPace();
// Set before any decoding starts.
void SetDecodingPace(const DecodingPace &pace);

} // namespace rf::pictures
