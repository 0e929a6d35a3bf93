#pragma once
// What the browser page around the game (web/shell.html) tells the window platform, and the
// few things the platform asks of the page. A browser keeps some events from the game: a
// hidden tab gets no frames, so its hide and show arrive together in the first frame back;
// the page's own overlays (the turn-your-phone note, the graphics-reset note) cover the game
// without SDL knowing; a WebGL context can be lost and given back; and fullscreen is granted
// only for a tap, which the page's own handler is nearest to. On the desktop every call here
// answers as a page that never leaves would.
namespace sr::page {

struct Events {
    bool wentAway = false;          ///< hidden, left or unfocused at some moment since the last poll
    bool covered = false;           ///< an overlay of the page hides the game now (portrait, graphics reset)
    bool graphicsLost = false;      ///< the WebGL context is lost now
    bool graphicsRestored = false;  ///< the context came back since the last poll: every GPU resource is gone
    bool fullscreen = false;        ///< the page is fullscreen now
    bool fullscreenSettled = false; ///< a fullscreen request was granted or refused since the last poll
};

/// Reads (and clears) what happened on the page since the last call. Once per frame.
Events poll();
/// Asks the page to enter or leave fullscreen; the answer comes as fullscreenSettled.
void requestFullscreen(bool on);
/// At most `ratio` device pixels per CSS pixel for the canvas of a phone-sized touch screen
/// (other screens keep theirs); the canvas is sized again at once.
void setPixelRatioCap(int ratio);
/// After a restored context: turns the context's extensions on again, as at its creation.
void reenableExtensions();
/// The screen's safe-area margins in the page's pixels (left, top, right, bottom).
void safeArea(float out[4]);
/// The page is on a touch screen (a coarse pointer).
bool touchScreen();
/// True in a browser page (the calls above do something).
bool inPage();

}  // namespace sr::page
