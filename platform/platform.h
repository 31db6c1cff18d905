// The wall between the tracker and the machine. Everything the program calls outside itself is
// declared here, under the names the program uses; nothing in app/ includes SDL, GTK or libpng.
// Two implementations stand behind it: platform/sdl (a real window, sound card and dialogs) and
// platform/headless (a virtual clock, scripted input and offscreen pixels, for tests).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------------------------

int ClockMillis();  // milliseconds of the platform's counter, signed 32-bit, wrapping
// Suspends the program for that time (advances the virtual clock). The real window's platform
// sleeps it at the next Flip or ClockMillis, together with Flip's wait, which is the same to
// a program that only sleeps just before Flip.
void SleepMillis(int millis);

// ---------------------------------------------------------------------------------------------
// Pixmaps and PNG files
// ---------------------------------------------------------------------------------------------

struct TPixmap {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // width x height AARRGGBB words, row by row

    static constexpr int FORMAT_RGBA8888 = 6;
    // A new pixmap; format 6 = RGBA 8 bits each, rows aligned to align bytes. Contents undefined.
    static std::shared_ptr<TPixmap> Create(int width, int height, int format, int align);
    static uint32_t ReadPixel(const TPixmap* pixmap, int x, int y);        // AARRGGBB
    static void WritePixel(TPixmap* pixmap, int x, int y, uint32_t argb);  // AARRGGBB
};

// Decodes any PNG to 8 bits per component: 16-bit samples keep their high byte, palettes and
// small greys are expanded, tRNS becomes alpha, grey goes to red, green and blue; alpha is 255
// without alpha. Null when the file is missing, is not a PNG, fails to decode, or claims a side
// above maxSide (checked before any pixel memory is taken). Only regular files are read, and
// image data past the last row is never inflated.
std::shared_ptr<TPixmap> ReadPngPixmap(const std::string& path, int maxSide = 4096);
// Writes RGBA 8-bit, non-interlaced, only IHDR, IDAT and IEND, zlib level limited to 0..9.
// Written to a new file beside the target that takes the target's name only once complete and
// on the disk, so a failed or killed write never harms the file that was there and leaves no
// temporary file behind; any name the folder takes can be written. A symbolic link is written
// through to its file; a file its user may not write, anything but a regular file and a folder
// that takes no new file are refused. The replaced file keeps its permissions, and its owner
// and group where the process may set them; a hard link to it keeps the old contents.
// 1 when written, 0 when not.
int WritePngPixmap(const TPixmap* pixmap, const std::string& path, int level);

// Why the latest WritePngPixmap gave 0 or ReadPngPixmap gave null: the system's error number
// (errno) of the first step that failed, one of the program's own codes below for a refusal the
// system has no number for, or 0 when unknown (also after a success).
constexpr int NOT_REGULAR_FILE_ERROR = 0x10001;     // a FIFO, a device, a folder where a file belongs
constexpr int READ_ONLY_FILE_ERROR = 0x10002;       // the file itself may not be written
constexpr int FOLDER_NOT_WRITABLE_ERROR = 0x10003;  // the folder takes no new file
constexpr int NOT_PICTURE_ERROR = 0x10004;          // the file is not a PNG picture, or is damaged
int LastFileError();
// The reason for a file error number, as a short text for a message ("the disk is full").
std::string FileErrorText(int error);

// ---------------------------------------------------------------------------------------------
// Window and 2D drawing. Drawing goes into an 800 x 600 ARGB framebuffer; each frame's drawing is
// recorded as commands and rasterized and presented by Flip only when it differs from the frame
// shown last, so an editor at rest costs next to nothing.
// ---------------------------------------------------------------------------------------------

constexpr int SCREEN_WIDTH = 800, SCREEN_HEIGHT = 600;  // the one window size, in pixels: what every back end draws

struct TRenderer;                        // a drawing back end; null means none
TRenderer* Direct3D9Renderer();          // default back end: presents through the window's own surface
TRenderer* Direct3D7Renderer();          // presents through SDL's software renderer
TRenderer* OpenGLRenderer();             // presents through SDL's OpenGL renderer
constexpr int RENDERER_BACK_BUFFER = 2;  // default flag of SelectRenderer: draw into a back buffer
void SelectRenderer(TRenderer* renderer, int defaultFlags);  // back end of the next window

// Opens the centred, non-resizable window captioned with ApplicationTitle; depth 0 = windowed;
// hertz paces Flip. Falls back to the window-surface back end when the chosen one cannot start.
int OpenGraphicsWindow(int width, int height, int depth, int hertz, int flags);
extern std::string ApplicationTitle;  // caption of the window and of message boxes

constexpr int BLEND_ALPHA = 3;                                   // source x alpha + destination x (1 - alpha)
void SetBlend(int mode);                                         // blend mode of all later drawing
void Cls();                                                      // starts a frame: clears to black
void SetColor(int red, int green, int blue);                     // colour of later rects, texts and images (0..255)
void CurrentColor(int& red, int& green, int& blue);              // the components last set
void SetAlpha(double alpha);                                     // opacity of later drawing, 0..1
void DrawRect(double x, double y, double width, double height);  // filled, top-left corner at (x, y)
constexpr int TEXT_CELL_WIDTH = 8, TEXT_CELL_HEIGHT = 16;        // the built-in font's cell in pixels
// Texts are drawn as UTF-8: one 8 x 16 cell per character, and a character the font lacks or a
// byte sequence that is not UTF-8 drawn as one placeholder glyph.
void DrawString(const std::string& text, double x, double y);  // built-in 8 x 16 font, cell top-left at (x, y)
int StringWidth(const std::string& text);                      // 8 pixels per character drawn
int StringHeight(const std::string& text);                     // 16, whatever the text

// An image cut into equal frames (the icon strip).
struct TImage {
    int frameWidth = 0, frameHeight = 0, frameCount = 0;
    int stripWidth = 0;                     // frames are read left to right, then top to bottom
    std::shared_ptr<const TPixmap> pixels;  // the strip with transparency already applied
    // Loads the picture and cuts frameCount frames from firstFrame on; flags -1 = masked
    // (pure black transparent in pictures without alpha). Null when unreadable or too few cells.
    static std::shared_ptr<TImage> LoadAnim(const std::string& path, int cellWidth, int cellHeight, int firstFrame,
                                            int frameCount, int flags);
};
// Draws a frame at its own size, top-left at (x, y), tinted by the current colour and opacity.
// A null image or a frame outside the strip draws nothing.
void DrawImageFrame(const TImage* image, double x, double y, int frame);

// Shows the frame drawn since Cls. sync FLIP_PACED: timed pacing at the window's hertz (16, 17,
// 17 ms at 60 Hz; a late frame is shown at once and the schedule restarts); any other value shows
// it at once. Also gathers the input events that arrived since the previous Flip.
constexpr int FLIP_PACED = -1;
void Flip(int sync);

// ---------------------------------------------------------------------------------------------
// Audio. The device opens on the first TSound::Load; without one every call is accepted and
// nothing is heard. The mixer plays the voices by itself; the program only starts, retunes,
// re-levels, pans and stops them.
// ---------------------------------------------------------------------------------------------

struct TSoundData;    // decoded sample frames, owned by the audio layer
struct TVoiceHandle;  // the mixer voice behind a channel, owned by the audio layer

struct TChannel {
    std::shared_ptr<TVoiceHandle> voice;
    static void Stop(TChannel* channel);                     // stops at once (a short ramp, no click)
    static void SetVolume(TChannel* channel, float volume);  // 0 silent .. 1 full
    static void SetPan(TChannel* channel, float pan);        // -1 left .. +1 right, constant power
    static void SetRate(TChannel* channel, float rate);      // speed factor: 1 own pitch, 2 an octave up, 0 holds still
};

struct TSound {
    std::shared_ptr<TSoundData> data;
    bool looping = false;
    static constexpr int FLAG_ONCE = 0;
    static constexpr int FLAG_LOOP = 1;
    // Reads a WAV file (8/16/24/32-bit PCM, float, ADPCM; mono or stereo). Null when missing,
    // unreadable or without sample frames.
    static std::shared_ptr<TSound> Load(const std::string& path, int flags);
    // Starts the sound on the given prepared channel with its settings, or on a new channel at
    // volume 1, pan 0, rate 1 when channel is null; returns the channel it plays on.
    static std::shared_ptr<TChannel> Play(const std::shared_ptr<TSound>& sound,
                                          const std::shared_ptr<TChannel>& channel);
};

struct TAudioDriver {
    // A new channel that plays nothing yet, at volume 1, pan 0 and rate 1; keeps its settings
    // for the sounds later played on it.
    static std::shared_ptr<TChannel> AllocChannel();
};

// ---------------------------------------------------------------------------------------------
// Polled input, in Windows virtual-key codes of a US keyboard, mapped from physical key
// positions so the piano layout works on any keyboard layout; each press also carries the letter
// the layout prints on the key, for the commands.
// ---------------------------------------------------------------------------------------------

// clang-format off
enum VirtualKey : int {
    VK_BACK = 8, VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
    VK_0 = 48,                         // '0'..'9' are 48..57, 'A'..'Z' are 65..90
    VK_A = 65,
    VK_NUMPAD0 = 96,                   // keypad digits 96..105
    VK_ADD = 107, VK_SUBTRACT = 109,   // keypad plus and minus
    VK_F1 = 112, VK_F4 = 115, VK_F5 = 116, VK_F12 = 123,
    VK_LSHIFT = 160, VK_RSHIFT = 161, VK_LCONTROL = 162, VK_RCONTROL = 163,
    VK_LMENU = 164, VK_RMENU = 165,    // left and right Alt
    VK_OEM_1 = 186,                    // ;
    VK_OEM_PLUS = 187,                 // =
    VK_OEM_COMMA = 188, VK_OEM_MINUS = 189, VK_OEM_PERIOD = 190,
    VK_OEM_2 = 191,                    // /
    VK_OEM_4 = 219,                    // [
};
// clang-format on
constexpr int KEY_CODE_COUNT = 256;

// Key presses in the order typed, oldest first. Each keeps the key's position, the letter its
// layout prints on it, and the modifiers physically down at that moment, so a program that looks
// once a frame still sees what a fast hand did apart.
constexpr int MOD_CTRL = 1, MOD_SHIFT = 2, MOD_ALT = 4;  // TKeyPress::modifiers, either side
constexpr int NO_LETTER = 0;
struct TKeyPress {
    int key = 0;        // virtual-key code of the key's position on a US keyboard
    int letter = 0;     // 'A'..'Z' printed on the key; the position's letter where the layout
                        // prints no Latin letter; NO_LETTER for the other keys
    int modifiers = 0;  // MOD_CTRL | MOD_SHIFT | MOD_ALT down when the key went down
};
// Shift, Ctrl or Alt, either side: its own press says nothing, the presses made under it do.
bool IsModifierKey(int key);
int KeyPressCount();              // presses not taken yet (auto-repeat never counts)
TKeyPress KeyPressAt(int index);  // 0 the oldest; an empty press outside 0..KeyPressCount()-1
void TakeKeyPress(int index);     // removes that press; the later ones move up
int KeyHitCount(int key);         // takes the key's presses and says how many there were
// 1 while held. A key released in the frame's events still reads as held in that frame when it
// went down in them, or, for Ctrl, Shift and Alt, when another key went down while it was held:
// a combination tapped within a frame reads as held, a modifier let go before a key does not.
int IsKeyDown(int key);
// Drops every press and forgets the held keys until they are pressed anew; Ctrl, Shift and Alt
// still read as down while they are held, as they are physically.
void ClearKeyState();
constexpr int MOUSE_LEFT = 1, MOUSE_RIGHT = 2;
int MouseHitCount(int button);  // presses of the button since the previous call for it; resets the count
int GetMouseX();                // client pixels, 0 at the left edge
int GetMouseY();                // client pixels, 0 at the top edge
int CloseRequested();           // 1 once per request to close the window, else 0

// ---------------------------------------------------------------------------------------------
// Files, dialogs and the process
// ---------------------------------------------------------------------------------------------

struct TStreamFile;  // the open file behind a stream, owned by the platform
struct TStream {     // an open text file, read or written one byte per character
    std::unique_ptr<TStreamFile> file;
    ~TStream();
    // Next line: ends at LF, a zero byte or the end of the file; CR bytes are dropped.
    static std::string ReadLine(TStream* stream);
    // Writes the text, one byte per character, and CR LF. 1 when written.
    static int WriteLine(TStream* stream, const std::string& text);
};

std::shared_ptr<TStream> OpenReadStream(const std::string& path);   // null when it cannot be opened
std::shared_ptr<TStream> OpenWriteStream(const std::string& path);  // creates or empties; null on failure
struct TIO {
    static int Eof(TStream* stream);     // 1 when the position is at the end of the file
    static void Close(TStream* stream);  // writes out what is buffered and closes
};

std::string GetCurrentDir();  // the working folder, "/" separators, no trailing "/"
// The folder's absolute path as the file system resolves it (every link, "." and ".." followed);
// "" when the path does not lead to a folder.
std::string RealFolderPath(const std::string& path);
int PathExists(const std::string& path);      // 1 when anything is there, a dangling link included
int IsSymbolicLink(const std::string& path);  // 1 when the path itself is a symbolic link
// The file a write to path replaces: its symbolic links followed (the file need not exist), its
// folder an absolute path as the file system resolves it; "" for a loop of links. A path whose
// folder cannot be resolved is given with its links followed only.
std::string FileWrittenThrough(const std::string& path);
// 1 when a write to either path lands on the same file: the same file written through, or one
// file under two names (a hard link, a file system that ignores case).
int SameFileWritten(const std::string& one, const std::string& other);

// An exclusive lock on a folder among the processes that ask for it here, held until the last
// reference goes; waits while another process holds it. Null when the folder cannot be opened.
struct TFolderLock;
std::shared_ptr<TFolderLock> LockFolder(const std::string& folder);

struct TSystemDriver {
    // Modal file dialog; save 1 = save dialog, 0 = open (existing files only). The save dialog
    // does not ask about replacing: the caller knows which file it will really write and asks
    // with Confirm. filter: "Description:ext;All Files:*". The chosen file's absolute path, or ""
    // when cancelled or when there is no display.
    static std::string RequestFile(const std::string& title, const std::string& filter, int save,
                                   const std::string& startPath);
    // Modal message box with an OK button, captioned with ApplicationTitle; kind 0 = information.
    static void Notify(const std::string& text, int kind);
    // Modal question with Yes and No, No the default, captioned with ApplicationTitle. 1 for
    // Yes; 0 for No, for a closed box and when there is no display.
    static int Confirm(const std::string& text);
};

// Makes the folder that holds the running executable the working folder.
void EnterProgramFolder();
// Ends the process with exit code 0 after closing the window and shutting the audio down.
[[noreturn]] void EndProgram();

// ---------------------------------------------------------------------------------------------
// Strings: texts are bytes, one byte per character; positions are 1-based.
// ---------------------------------------------------------------------------------------------

std::string UpperCase(const std::string& text);   // a..z only
std::string LowerCase(const std::string& text);   // A..Z only
std::string TrimString(const std::string& text);  // drops leading and trailing codes 0..32
// count characters from the 1-based start; a negative count takes the rest.
std::string MidString(const std::string& text, int start, int count);
// 1-based position of find at or after the 1-based start; 0 when there is none.
int FindString(const std::string& text, const std::string& find, int start = 1);
std::string LeftString(const std::string& text, int count);
// The leading characters of the text as DrawString draws them: count cells' worth of bytes.
std::string LeftCharacters(const std::string& text, int count);
std::string RightString(const std::string& text, int count);
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement);
int StringToInt(const std::string& text);  // leading sign and digits; 0 when none
std::string IntToString(int value);        // decimal, "-" for negatives

// ---------------------------------------------------------------------------------------------
// Random numbers: one seedable Park-Miller generator (multiplier 48271) whose exact sequence the
// song arrangement depends on. Starts at state 4660.
// ---------------------------------------------------------------------------------------------

void SeedRandom(int seed);         // keeps seed AND 0x7FFFFFFF; 0 and 2^31-1 become 4660
double RandomDouble();             // [0, 1) from two steps
int RandomInt(int low, int high);  // closed range; either order
