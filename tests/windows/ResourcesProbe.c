/* An empty program carrying app/drellik.rc, so the Windows tests can look
 * at the program's resources without a Qt build. */
int main(void)
{
    return 0;
}
