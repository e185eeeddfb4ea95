/* A C program of Debian's bcc: prints its arguments, writes and reads back
 * a file in a subfolder the test made, and ends with the first argument as
 * its errorlevel. */
#include <stdio.h>
#include <stdlib.h>

int main(argc, argv)
int argc;
char **argv;
{
    int i;
    FILE *f;
    char line[40];
    printf("%d args:", argc - 1);
    for (i = 1; i < argc; i++)
        printf(" <%s>", argv[i]);
    printf("\n");
    f = fopen("DATA\\NOTE.TXT", "w");
    if (!f)
        return 100;
    fprintf(f, "written by %s\n", "bcc");
    fclose(f);
    f = fopen("DATA\\NOTE.TXT", "r");
    if (!f || !fgets(line, sizeof line, f))
        return 101;
    fclose(f);
    printf("read back: %s", line);
    if (unlink("DATA\\NOTE.TXT") != 0)
        return 102;
    return argc > 1 ? atoi(argv[1]) : 0;
}
