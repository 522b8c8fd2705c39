/* SPDX-License-Identifier: MIT */
/* A shared object with nothing in it but one function, for the version
 * reader to look at. */
int drellik_tiny_library(void)
{
    return 1;
}
