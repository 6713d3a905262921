"""What every test server shares: telling the test which port it got."""
import os


def report_port(port_file, port):
    # Written under another name and renamed, so the test never reads half a number.
    with open(port_file + ".tmp", "w") as f:
        f.write(str(port))
    os.rename(port_file + ".tmp", port_file)
