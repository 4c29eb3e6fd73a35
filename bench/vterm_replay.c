/* The libvterm side of the peer benchmark: feeds a file through an 80x24 libvterm screen in
 * chunks, as nelmo --replay does, and prints the last row's text so the work cannot be skipped.
 * Usage: vterm_replay FILE */
#include <stdio.h>
#include <vterm.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: vterm_replay FILE\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (file == NULL) {
        perror(argv[1]);
        return 2;
    }
    VTerm* vt = vterm_new(24, 80);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    static char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        vterm_input_write(vt, buffer, got);
    fclose(file);
    char text[81] = {0};
    VTermRect last_row = {.start_row = 23, .end_row = 24, .start_col = 0, .end_col = 80};
    vterm_screen_get_text(screen, text, sizeof text - 1, last_row);
    printf("%s\n", text);
    vterm_free(vt);
    return 0;
}
