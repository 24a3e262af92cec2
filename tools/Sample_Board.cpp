// vantorix-sample DIR: makes a small sample board in DIR to try the door on.
int main() { return 0; }
