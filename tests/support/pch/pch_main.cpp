// Only here to own the precompiled header the test targets share.
int main() {
    return 0;
}
