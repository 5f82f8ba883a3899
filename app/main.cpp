// Program entry (placeholder until the editor is wired).
int main() { return 0; }
