/* Times the program from outside, on the X server it runs on.

   stopwatch first-frame X Y RRGGBB TIMEOUT_MS PROGRAM [ARGS...]
       Starts PROGRAM and prints the milliseconds from just before its exec to the first moment
       its window, titled "Ostinade", shows the colour RRGGBB at (X, Y), and after them the
       milliseconds to the moment the window was first seen mapped; then kills it. Prints
       "timeout" when that does not happen within TIMEOUT_MS.

   stopwatch first-paint TITLE_PREFIX TIMEOUT_MS PROGRAM [ARGS...]
       The same for any program: the milliseconds from just before its exec to the first moment
       a window whose title begins with TITLE_PREFIX shows anything but black at one of a grid
       of points across it, then those to the window first seen mapped.

   stopwatch key-on-buffer RECORDING KEYSYM TIMEOUT_MS
       Waits until the disk audio driver's RECORDING grows (the driver has just written a whole
       stdio buffer of what the mixer made), then at once presses KEYSYM through the XTest
       extension, and prints the recording's size in bytes at that moment. Releases the key
       50 ms later. Prints "timeout" when the recording does not grow within TIMEOUT_MS.

   Polls every 0.2 ms; a shell loop with a screenshot tool would take tens of milliseconds per
   look. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define POLL_NS 200000L
#define KEY_HOLD_NS 50000000L
#define WINDOW_TITLE "Ostinade"

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static void pause_ns(long ns) {
    struct timespec t = {0, ns};
    nanosleep(&t, NULL);
}

static int ignore_errors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

/* The program's top-level window: without a window manager it is a child of the root. */
static Window find_titled_window(Display* display, const char* prefix) {
    Window root_return, parent, *children = NULL, found = 0;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = NULL;
        if (XFetchName(display, children[i], &name) && name) {
            if (strncmp(name, prefix, strlen(prefix)) == 0) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                    found = children[i];
            }
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

static Window find_window(Display* display) {
    Window found = find_titled_window(display, WINDOW_TITLE);
    char* name = NULL;
    /* exactly the title, not only a prefix of it */
    if (found && XFetchName(display, found, &name) && name) {
        if (strcmp(name, WINDOW_TITLE) != 0) found = 0;
        XFree(name);
    }
    return found;
}

static long window_pixel(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return -1;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const unsigned long red = (pixel & image->red_mask) >> __builtin_ctzl(image->red_mask);
    const unsigned long green = (pixel & image->green_mask) >> __builtin_ctzl(image->green_mask);
    const unsigned long blue = (pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
    XDestroyImage(image);
    return (long)((red << 16) | (green << 8) | blue);
}

#define PAINT_GRID 9 /* points a side looked at by first-paint */

/* Something other than black at one of a grid of points over the window. */
static int window_painted(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 0;
    for (int row = 1; row <= PAINT_GRID; ++row)
        for (int column = 1; column <= PAINT_GRID; ++column) {
            const long pixel = window_pixel(display, window, attributes.width * column / (PAINT_GRID + 1),
                                            attributes.height * row / (PAINT_GRID + 1));
            if (pixel > 0) return 1;
        }
    return 0;
}

/* Starts argv[0...] and waits for its window: with a title prefix, the first paint of any
   colour; without, the exact title and the colour want at (x, y). */
static int time_first_frame(Display* display, const char* prefix, int x, int y, long want, double timeout,
                            char** argv) {
    const double start = now_ms();
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execvp(argv[0], argv);
        _exit(127);
    }
    double shown = -1, mapped = -1;
    while (now_ms() - start < timeout) {
        const Window window = prefix ? find_titled_window(display, prefix) : find_window(display);
        if (window && mapped < 0) mapped = now_ms() - start;
        if (window && (prefix ? window_painted(display, window) : window_pixel(display, window, x, y) == want)) {
            shown = now_ms() - start;
            break;
        }
        int status;
        if (waitpid(child, &status, WNOHANG) == child) break;
        pause_ns(POLL_NS);
    }
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
    if (shown < 0) {
        printf("timeout\n");
        return 1;
    }
    printf("%.1f %.1f\n", shown, mapped);
    return 0;
}

static int first_frame(Display* display, int argc, char** argv) {
    if (argc < 7) return 2;
    return time_first_frame(display, NULL, atoi(argv[2]), atoi(argv[3]), strtol(argv[4], NULL, 16), atof(argv[5]),
                            argv + 6);
}

static int first_paint(Display* display, int argc, char** argv) {
    if (argc < 5) return 2;
    return time_first_frame(display, argv[2], 0, 0, 0, atof(argv[3]), argv + 4);
}

static long file_size(const char* path) {
    struct stat s;
    return stat(path, &s) == 0 ? (long)s.st_size : -1;
}

static int key_on_buffer(Display* display, int argc, char** argv) {
    if (argc != 5) return 2;
    const char* recording = argv[2];
    const KeySym keysym = XStringToKeysym(argv[3]);
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    const double timeout = atof(argv[4]);
    int event_base, error_base, major, minor;
    if (!keycode || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        fprintf(stderr, "stopwatch: no key %s or no XTest\n", argv[3]);
        return 1;
    }
    const double start = now_ms();
    const long before = file_size(recording);
    long size = before;
    while (size == before && now_ms() - start < timeout) {
        pause_ns(POLL_NS);
        size = file_size(recording);
    }
    if (size == before) {
        printf("timeout\n");
        return 1;
    }
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XFlush(display);
    printf("%ld\n", size);
    fflush(stdout);
    pause_ns(KEY_HOLD_NS);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XSync(display, False);
    return 0;
}

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "stopwatch: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors); /* a window that goes away between two looks is no crash */
    int status = 2;
    if (argc >= 2 && strcmp(argv[1], "first-frame") == 0)
        status = first_frame(display, argc, argv);
    else if (argc >= 2 && strcmp(argv[1], "first-paint") == 0)
        status = first_paint(display, argc, argv);
    else if (argc >= 2 && strcmp(argv[1], "key-on-buffer") == 0)
        status = key_on_buffer(display, argc, argv);
    if (status == 2)
        fprintf(stderr,
                "usage: stopwatch first-frame X Y RRGGBB TIMEOUT_MS PROGRAM [ARGS...]\n"
                "       stopwatch first-paint TITLE_PREFIX TIMEOUT_MS PROGRAM [ARGS...]\n"
                "       stopwatch key-on-buffer RECORDING KEYSYM TIMEOUT_MS\n");
    XCloseDisplay(display);
    return status;
}
