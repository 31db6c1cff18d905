/* Prints the colour of pixels of a window as RRGGBB, one line per point, read straight from the
   X server: much faster than a screenshot when a script waits for a picture to appear.
   Usage: xpixel WINDOW-ID X Y [X Y ...] */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

static int ignore_errors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        fprintf(stderr, "usage: xpixel WINDOW-ID X Y [X Y ...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xpixel: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors); /* a window that has just gone gives no pixel, not a crash */
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    int status = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        const int x = atoi(argv[i]), y = atoi(argv[i + 1]);
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) {
            status = 1;
            printf("none\n");
            continue;
        }
        const unsigned long pixel = XGetPixel(image, 0, 0);
        const unsigned long red = (pixel & image->red_mask) >> __builtin_ctzl(image->red_mask);
        const unsigned long green = (pixel & image->green_mask) >> __builtin_ctzl(image->green_mask);
        const unsigned long blue = (pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
        printf("%02lX%02lX%02lX\n", red, green, blue);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return status;
}
