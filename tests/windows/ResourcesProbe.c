/* SPDX-License-Identifier: MIT */
/* An empty program carrying the program file's resources, so the Windows
 * tests can look at them without a Qt build. */
int main(void)
{
    return 0;
}
