// The floor of the launch road: a DOS program that ends at once, built as
// the palmtop's programs are. What the runner takes to start it is what
// starting any program costs on this machine.
int main() {
    return 0;
}
