/* Reads a line from standard input with bcc's C library and greets it. */
#include <stdio.h>

int main()
{
    char line[80];
    printf("name? ");
    fflush(stdout);
    if (!fgets(line, sizeof line, stdin))
        return 1;
    printf("hi %s", line);
    return 0;
}
